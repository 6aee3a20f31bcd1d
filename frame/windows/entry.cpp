// The Windows start-up: the arguments come from the command line as UTF-16
// (wmain), and the converters take them in WTF-8, in which every name the
// system can hold is written, unpaired surrogates included.

#include "platform.hpp"
#include "wtf8.hpp"

#include <cwchar>
#include <new>

int wmain(int argc, wchar_t** wide_argv)
{
    char** argv = new (std::nothrow) char*[static_cast<std::size_t>(argc) + 1];
    if (!argv) platform::exit_process(1);
    for (int i = 0; i < argc; ++i) {
        std::size_t units = std::wcslen(wide_argv[i]);
        argv[i] = new (std::nothrow) char[platform::WTF8_BYTES_PER_UNIT * units + 1];
        if (!argv[i]) platform::exit_process(1);
        argv[i][platform::to_wtf8(wide_argv[i], units, argv[i])] = '\0';
    }
    argv[argc] = nullptr;
    return program_main(argc, argv);
}
