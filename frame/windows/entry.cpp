// The Windows start-up: the arguments come from the command line as UTF-16
// (wmain), and the converters take them in WTF-8, in which every name the
// system can hold is written, unpaired surrogates included.

#include "arguments.hpp"
#include "platform.hpp"

#include <new>

int wmain(int argc, wchar_t** wide_argv)
{
    void* block = ::operator new(platform::wtf8_arguments_size(argc, wide_argv), std::nothrow);
    if (!block) platform::exit_process(1);
    return program_main(argc, platform::wtf8_arguments(argc, wide_argv, block));
}
