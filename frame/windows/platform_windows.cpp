// The platform layer over the Win32 file calls.  Every name is handed to
// the wide-character calls, so that any file name works, names outside the
// ANSI code page included; the converters hold names in WTF-8, which keeps
// every UTF-16 name, so that each reaches the system exactly as given.

#include "platform.hpp"
#include "windows_calls.hpp"
#include "wtf8.hpp"

#include <cstring>
#include <initializer_list>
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
DWORD call_size(std::size_t count) { return static_cast<DWORD>(count < LARGEST_CALL ? count : LARGEST_CALL); }

// A console stream that is a real console is written through WriteConsoleW,
// so that the names in the success line show as given (an unpaired
// surrogate as whatever the console makes of it); the bytes of a character
// cut by the end of one write wait for the next.  Redirected, a console
// stream takes the WTF-8 bytes themselves, UTF-8 for every proper name.
struct ConsoleStream {
    HANDLE handle = INVALID_HANDLE_VALUE;
    bool is_console = false;
    char carried[4] = {};
    int carried_count = 0;
};
ConsoleStream consoles[2];

ConsoleStream* console_of(HANDLE handle)
{
    for (auto& console : consoles)
        if (console.is_console && console.handle == handle) return &console;
    return nullptr;
}

// How many bytes at the end of `data` begin a character that is not yet
// complete.
std::size_t cut_character(const char* data, std::size_t count)
{
    std::size_t back = 0;
    while (back < 3 && back < count && (static_cast<unsigned char>(data[count - 1 - back]) & 0xC0) == 0x80)
        ++back;
    if (back == count) return 0;
    auto lead = static_cast<unsigned char>(data[count - 1 - back]);
    std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    return length > back + 1 ? back + 1 : 0;
}

std::ptrdiff_t write_console(ConsoleStream& console, const char* data, std::size_t count)
{
    count = call_size(count);
    std::size_t cut = cut_character(data, count);
    std::size_t whole = static_cast<std::size_t>(console.carried_count) + count - cut;
    char* text = new (std::nothrow) char[whole + 1];
    wchar_t* wide = new (std::nothrow) wchar_t[whole + 1];
    bool ok = text && wide;
    if (ok) {
        for (int i = 0; i < console.carried_count; ++i) text[i] = console.carried[i];
        for (std::size_t i = 0; i < count - cut; ++i) text[console.carried_count + i] = data[i];
        console.carried_count = 0;
        for (std::size_t i = count - cut; i < count; ++i) console.carried[console.carried_count++] = data[i];
        std::ptrdiff_t length = from_wtf8(text, whole, wide, OnNotWtf8::replace);
        for (std::ptrdiff_t done = 0; ok && done < length;) {
            DWORD put = 0;
            ok = system_calls.write_console(console.handle, wide + done, static_cast<DWORD>(length - done),
                                            &put, nullptr) &&
                 put > 0;
            done += put;
        }
    }
    delete[] text;
    delete[] wide;
    return ok ? static_cast<std::ptrdiff_t>(count) : -1;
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
    switch (GetFileType(handle)) {
    case FILE_TYPE_DISK: return FileKind::disk;
    case FILE_TYPE_CHAR: return FileKind::character_device;
    default: return FileKind::other;
    }
}

}  // namespace

const SystemCalls REAL_SYSTEM_CALLS = {CreateFileW,   ReadFile,    WriteFile,
                                       WriteConsoleW, CloseHandle, GetFileInformationByHandle};
SystemCalls system_calls = REAL_SYSTEM_CALLS;

FileHandle open_file(const char* path, OpenFor purpose, FileFacts& facts)
{
    std::size_t bytes = std::strlen(path);
    wchar_t* name = new (std::nothrow) wchar_t[bytes + 1];
    std::ptrdiff_t length = name ? from_wtf8(path, bytes, name) : NOT_WTF8;
    if (length == NOT_WTF8) {
        delete[] name;
        return NO_FILE;
    }
    name[length] = L'\0';

    DWORD access = GENERIC_READ;
    DWORD disposition = OPEN_EXISTING;
    switch (purpose) {
    case OpenFor::reading:
    case OpenFor::probing: break;
    case OpenFor::updating: access = GENERIC_READ | GENERIC_WRITE; break;
    // Append data only: the system puts every write at the current end of
    // the file, and nothing that was there can be overwritten.
    case OpenFor::appending:
        access = FILE_APPEND_DATA | SYNCHRONIZE;
        disposition = OPEN_ALWAYS;
        break;
    }
    // No sharing restriction: the DOS programs asked for none either.
    HANDLE handle =
        system_calls.create_file(name, access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    delete[] name;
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
    DWORD got = 0;
    if (system_calls.read_file(handle_of(file), data, call_size(count), &got, nullptr)) return got;
    // A pipe whose writer has gone ends there.
    return GetLastError() == ERROR_BROKEN_PIPE ? 0 : -1;
}

std::ptrdiff_t write_file(FileHandle file, const void* data, std::size_t count)
{
    if (ConsoleStream* console = console_of(handle_of(file)))
        return write_console(*console, static_cast<const char*>(data), count);
    DWORD put = 0;
    if (!system_calls.write_file(handle_of(file), data, call_size(count), &put, nullptr) || put == 0)
        return -1;
    return put;
}

int close_file(FileHandle file) { return system_calls.close_handle(handle_of(file)) ? 0 : -1; }

FileHandle console_handle(Console which, FileKind& kind)
{
    ConsoleStream& console = consoles[which == Console::standard_output ? 0 : 1];
    console.handle = GetStdHandle(which == Console::standard_output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
    if (console.handle == nullptr || console.handle == INVALID_HANDLE_VALUE) return NO_FILE;
    kind = kind_of(console.handle);
    DWORD mode;
    console.is_console = kind == FileKind::character_device && GetConsoleMode(console.handle, &mode);
    return file_of(console.handle);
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
