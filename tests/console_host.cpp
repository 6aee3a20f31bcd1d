#include "console_host.hpp"

#include "platform.hpp"

#include <cstdlib>

namespace console_host {

std::string& standard_output()
{
    static std::string received;
    return received;
}

std::string& standard_error()
{
    static std::string received;
    return received;
}

}  // namespace console_host

namespace platform {

namespace {

constexpr FileHandle OUTPUT = 1;
constexpr FileHandle ERRORS = 2;

}  // namespace

FileHandle open_file(const char*, OpenFor, FileFacts&) { return NO_FILE; }

std::ptrdiff_t read_file(FileHandle, void*, std::size_t) { return -1; }

std::ptrdiff_t write_file(FileHandle file, const void* data, std::size_t count)
{
    std::string& console = file == OUTPUT ? console_host::standard_output() : console_host::standard_error();
    console.append(static_cast<const char*>(data), count);
    return static_cast<std::ptrdiff_t>(count);
}

int close_file(FileHandle) { return 0; }

// A pipe: the streams write out only when the frame flushes them.
FileHandle console_handle(Console which, FileKind& kind)
{
    kind = FileKind::other;
    return which == Console::standard_output ? OUTPUT : ERRORS;
}

void prepare_process() {}

void exit_process(int) { std::abort(); }

}  // namespace platform
