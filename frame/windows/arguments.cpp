#include "arguments.hpp"

#include "wtf8.hpp"

#include <cwchar>

namespace platform {

namespace {

std::size_t array_size(int argc) { return (static_cast<std::size_t>(argc) + 1) * sizeof(char*); }

}  // namespace

std::size_t wtf8_arguments_size(int argc, const wchar_t* const* wide_argv)
{
    std::size_t size = array_size(argc);
    for (int i = 0; i < argc; ++i) size += WTF8_BYTES_PER_UNIT * std::wcslen(wide_argv[i]) + 1;
    return size;
}

char** wtf8_arguments(int argc, const wchar_t* const* wide_argv, void* block)
{
    auto** argv = static_cast<char**>(block);
    char* next = static_cast<char*>(block) + array_size(argc);
    for (int i = 0; i < argc; ++i) {
        argv[i] = next;
        next += to_wtf8(wide_argv[i], std::wcslen(wide_argv[i]), next);
        *next++ = '\0';
    }
    argv[argc] = nullptr;
    return argv;
}

}  // namespace platform
