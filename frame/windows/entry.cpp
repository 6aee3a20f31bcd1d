// The Windows start-up: the arguments come from the command line as UTF-16
// (wmain), and the converters take them in UTF-8, in which every name can
// be written.

#include "platform.hpp"

#include <windows.h>

#include <new>

int wmain(int argc, wchar_t** wide_argv)
{
    char** argv = new (std::nothrow) char*[static_cast<std::size_t>(argc) + 1];
    if (!argv) platform::exit_process(1);
    for (int i = 0; i < argc; ++i) {
        int length = WideCharToMultiByte(CP_UTF8, 0, wide_argv[i], -1, nullptr, 0, nullptr, nullptr);
        argv[i] = length > 0 ? new (std::nothrow) char[static_cast<std::size_t>(length)] : nullptr;
        if (!argv[i]) platform::exit_process(1);
        WideCharToMultiByte(CP_UTF8, 0, wide_argv[i], -1, argv[i], length, nullptr, nullptr);
    }
    argv[argc] = nullptr;
    return program_main(argc, argv);
}
