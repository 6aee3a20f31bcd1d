// The platform layer over the Win32 file calls.  Every name is handed to
// the wide-character calls, so that any file name works, names outside the
// ANSI code page included; the converters hold names in WTF-8, which keeps
// every UTF-16 name, so that each reaches the system exactly as given.

#include "platform.hpp"
#include "windows_calls.hpp"
#include "wtf8.hpp"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <new>

#ifdef TOLVANE_COVERAGE
extern "C" void __gcov_dump();
#endif

namespace platform {

namespace {

HANDLE handle_of(FileHandle file) { return reinterpret_cast<HANDLE>(file); }
FileHandle file_of(HANDLE handle) { return reinterpret_cast<FileHandle>(handle); }

// One call moves at most this much, well inside a DWORD.
constexpr std::size_t LARGEST_CALL = std::size_t{1} << 30;
DWORD call_size(std::size_t count) { return static_cast<DWORD>(std::min(count, LARGEST_CALL)); }

// A console stream that is a console window is written through
// WriteConsoleW, so that the names in the success line show as given (an
// unpaired surrogate as whatever the console makes of it).  The stream
// hands over bytes, and a write-out may end inside a character: the bytes
// of a character not yet complete wait in the console's record for the
// next write.  Redirected to a file, a pipe or a device, a console stream
// takes the WTF-8 bytes themselves, UTF-8 for every proper name.
//
// Standard output and standard error may be one console under one handle,
// whose writes then share standard output's record: one console shows one
// sequence of bytes.
//
// A character takes four bytes at most, so a write can end after three of
// them: its lead and two continuation bytes.
constexpr std::size_t LONGEST_CUT = 3;

struct ConsoleStream {
    HANDLE handle = INVALID_HANDLE_VALUE;
    bool is_console = false;
    char carried[LONGEST_CUT] = {};
    std::size_t carried_count = 0;
};
ConsoleStream output_console, error_console;

ConsoleStream* console_of(HANDLE handle)
{
    for (ConsoleStream* console : {&output_console, &error_console})
        if (console->is_console && console->handle == handle) return console;
    return nullptr;
}

// A console call shows at most this many bytes, so that they and their
// UTF-16 fit on the stack: a run that is short of memory still says so.
// The console streams write out no more at once.
constexpr std::size_t CONSOLE_PIECE = 512;

// Shows the bytes carried from the last call and up to CONSOLE_PIECE of
// `count` (above 0) after them, but for a character they cut; gives how
// many of `count` it took, or -1.  A console that takes only part of the
// text is given the rest; one that takes nothing has failed.
std::ptrdiff_t write_console(ConsoleStream& console, const char* data, std::size_t count)
{
    count = std::min(count, CONSOLE_PIECE);
    char text[sizeof console.carried + CONSOLE_PIECE];
    std::memcpy(text, console.carried, console.carried_count);
    std::memcpy(text + console.carried_count, data, count);
    std::size_t joined = console.carried_count + count;
    std::size_t whole = joined - cut_at_end(text, joined);
    console.carried_count = joined - whole;
    std::memcpy(console.carried, text + whole, console.carried_count);

    wchar_t wide[sizeof text];  // a unit a byte at most: four make a pair
    std::ptrdiff_t length = from_wtf8(text, whole, wide, OnNotWtf8::replace);
    for (std::ptrdiff_t done = 0; done < length;) {
        DWORD put;  // set by a call that succeeds, and read only then
        if (!system_calls.write_console(console.handle, wide + done, static_cast<DWORD>(length - done), &put,
                                        nullptr) ||
            put == 0)
            return -1;
        done += put;
    }
    return static_cast<std::ptrdiff_t>(count);
}

// The volume serial number and the file index, which every name of a
// file shares.
FileIdentity identity_of(const BY_HANDLE_FILE_INFORMATION& information)
{
    FileIdentity identity;
    for (DWORD part :
         {information.dwVolumeSerialNumber, information.nFileIndexHigh, information.nFileIndexLow})
        for (int i = 0; i < 4; ++i)
            identity.bytes[identity.length++] = static_cast<std::uint8_t>(part >> (8 * i));
    return identity;
}

FileKind kind_of(HANDLE handle)
{
    switch (system_calls.file_type(handle)) {
    case FILE_TYPE_DISK: return FileKind::disk;
    case FILE_TYPE_CHAR: return FileKind::character_device;
    default: return FileKind::other;
    }
}

}  // namespace

const SystemCalls REAL_SYSTEM_CALLS = {CreateFileW,   ReadFile,       WriteFile,
                                       WriteConsoleW, CloseHandle,    GetFileInformationByHandle,
                                       GetFileType,   GetConsoleMode, GetStdHandle};
SystemCalls system_calls = REAL_SYSTEM_CALLS;

FileHandle open_file(const char* path, OpenFor purpose, FileFacts& facts)
{
    std::size_t bytes = std::strlen(path);
    std::unique_ptr<wchar_t[]> name(new (std::nothrow) wchar_t[bytes + 1]);
    std::ptrdiff_t length = name ? from_wtf8(path, bytes, name.get()) : NOT_WTF8;
    if (length == NOT_WTF8) return NO_FILE;
    name[length] = L'\0';

    DWORD access = GENERIC_READ;
    DWORD disposition = OPEN_EXISTING;
    switch (purpose) {
    case OpenFor::reading:
    case OpenFor::probing: break;
    case OpenFor::updating: access = GENERIC_READ | GENERIC_WRITE; break;
    // Append data only: the system puts every write at the current end of
    // the file, and nothing that was there can be overwritten.
    case OpenFor::appending: access = FILE_APPEND_DATA | SYNCHRONIZE; disposition = OPEN_ALWAYS;
    }
    // No sharing restriction: the DOS programs asked for none either.
    HANDLE handle =
        system_calls.create_file(name.get(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return NO_FILE;

    // CreateFileW refuses folders already; a disk file is looked at once
    // more all the same, for its size and identity.
    facts.kind = kind_of(handle);
    if (facts.kind == FileKind::disk) {
        BY_HANDLE_FILE_INFORMATION information;
        if (!system_calls.file_information(handle, &information)) {
            facts.kind = FileKind::unknown;
        } else if (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            facts.kind = FileKind::folder;
        } else {
            facts.size = std::uint64_t{information.nFileSizeHigh} << 32 | information.nFileSizeLow;
            facts.identity = identity_of(information);
        }
    }
    return file_of(handle);
}

std::ptrdiff_t read_file(FileHandle file, void* data, std::size_t count)
{
    DWORD got;  // ReadFile sets it to 0 before anything else
    if (system_calls.read_file(handle_of(file), data, call_size(count), &got, nullptr)) return got;
    // A pipe whose writer has gone ends there.
    return GetLastError() == ERROR_BROKEN_PIPE ? 0 : -1;
}

std::ptrdiff_t write_file(FileHandle file, const void* data, std::size_t count)
{
    if (ConsoleStream* console = console_of(handle_of(file)))
        return write_console(*console, static_cast<const char*>(data), count);
    DWORD put;  // WriteFile sets it to 0 before anything else
    if (!system_calls.write_file(handle_of(file), data, call_size(count), &put, nullptr) || put == 0)
        return -1;
    return put;
}

int close_file(FileHandle file) { return system_calls.close_handle(handle_of(file)) ? 0 : -1; }

FileHandle console_handle(Console which, FileKind& kind)
{
    bool output = which == Console::standard_output;
    ConsoleStream& console = output ? output_console : error_console;
    console = ConsoleStream{};  // nothing of an earlier run waits
    HANDLE handle = system_calls.standard_handle(output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
    // A process started without a console, or with the stream closed.
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return NO_FILE;
    console.handle = handle;
    kind = kind_of(handle);
    DWORD mode;
    console.is_console = kind == FileKind::character_device && system_calls.console_mode(handle, &mode);
    return file_of(handle);
}

void prepare_process()
{
    // A drive without its disk must fail the open, not ask the user.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
}

void exit_process(int status)
{
#ifdef TOLVANE_COVERAGE
    // The build that counts which lines run writes its counts first:
    // ExitProcess skips the handlers that would.
    __gcov_dump();
#endif
    ExitProcess(static_cast<UINT>(status));
}

}  // namespace platform
