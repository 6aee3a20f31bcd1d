// The fault runner's Windows calls: CreateFileW, ReadFile, WriteFile (and
// WriteConsoleW), CloseHandle and GetFileInformationByHandle, each failing
// when the runner says, with the chosen last error.

#include "fault_runner.hpp"
#include "windows/utf16.hpp"
#include "windows/windows_calls.hpp"

#include <utility>

namespace faults {

namespace {

// Each replacement asks fails_now first; on a yes it sets the last error from `error` and returns
// the call's own failure value, otherwise it forwards its arguments unchanged through `real`.
// Forwarding through platform::system_calls instead would re-enter the replacement without end,
// since install_faulty_calls puts these functions there.
const platform::SystemCalls& real = platform::REAL_SYSTEM_CALLS;

platform::FileHandle file_of(HANDLE handle) { return reinterpret_cast<platform::FileHandle>(handle); }

std::string role(HANDLE handle)
{
    std::string found = role_of(file_of(handle));
    // The standard handles do not come from faulty_create_file, so they are recognised here by
    // value, and only when role_of has no better answer than "other".
    if (found == "other" &&
        (handle == GetStdHandle(STD_OUTPUT_HANDLE) || handle == GetStdHandle(STD_ERROR_HANDLE)))
        return "console";
    return found;
}

HANDLE WINAPI faulty_create_file(LPCWSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                                 DWORD disposition, DWORD flags, HANDLE model)
{
    std::string role = "other";
    // Names are compared exactly, so another spelling of the same path counts as "other". For the
    // output path either write bit is enough: GENERIC_READ alone makes a "probe", FILE_APPEND_DATA
    // an "output".
    if (name == test::wide(inpath))
        role = "input";
    else if (name == test::wide(outpath))
        role = access & (GENERIC_WRITE | FILE_APPEND_DATA) ? "output" : "probe";
    if (fails_now(OPEN, role)) {
        SetLastError(static_cast<DWORD>(error));
        return INVALID_HANDLE_VALUE;
    }
    HANDLE handle = real.create_file(name, access, share, security, disposition, flags, model);
    // Only a handle that really opened is recorded; later reads, writes and closes find their role
    // by it.
    if (handle != INVALID_HANDLE_VALUE) opened(file_of(handle), role);
    return handle;
}

// ReadFile and WriteFile set the count to 0 before anything else, a call
// that fails too.
BOOL WINAPI faulty_read_file(HANDLE file, LPVOID data, DWORD count, LPDWORD got, LPOVERLAPPED overlapped)
{
    if (fails_now(READ, role(file))) {
        *got = 0;
        SetLastError(static_cast<DWORD>(error));
        return FALSE;
    }
    return real.read_file(file, data, count, got, overlapped);
}

BOOL WINAPI faulty_write_file(HANDLE file, LPCVOID data, DWORD count, LPDWORD put, LPOVERLAPPED overlapped)
{
    if (fails_now(WRITE, role(file))) {
        *put = 0;
        SetLastError(static_cast<DWORD>(error));
        return FALSE;
    }
    return real.write_file(file, data, count, put, overlapped);
}

BOOL WINAPI faulty_write_console(HANDLE console, const VOID* text, DWORD count, LPDWORD put, LPVOID reserved)
{
    if (fails_now(WRITE, "console")) {
        SetLastError(static_cast<DWORD>(error));
        return FALSE;
    }
    return real.write_console(console, text, count, put, reserved);
}

// A handle whose close fails has been given back all the same.
BOOL WINAPI faulty_close_handle(HANDLE file)
{
    // The role is looked up before closed() is told of the handle, and closed() is told before the
    // real close, after which Windows may give the same value to a new handle.
    bool fails = fails_now(CLOSE, role(file));
    closed(file_of(file));
    BOOL result = real.close_handle(file);
    if (!fails) return result;
    // Set after the real close, which may change the last error itself.
    SetLastError(static_cast<DWORD>(error));
    return FALSE;
}

// The look at a mailbox file at its open.
BOOL WINAPI faulty_file_information(HANDLE file, LPBY_HANDLE_FILE_INFORMATION information)
{
    if (fails_now(IDENTIFY, role(file))) {
        SetLastError(static_cast<DWORD>(error));
        return FALSE;
    }
    return real.file_information(file, information);
}

}  // namespace

// Windows has no interrupted calls, so EINTR has no counterpart.
int error_named(std::string_view name)
{
    const std::pair<std::string_view, DWORD> errors[] = {{"EIO", ERROR_IO_DEVICE},
                                                         {"ENOSPC", ERROR_DISK_FULL},
                                                         {"EACCES", ERROR_ACCESS_DENIED},
                                                         {"EMFILE", ERROR_TOO_MANY_OPEN_FILES},
                                                         {"EBADF", ERROR_INVALID_HANDLE}};
    // A name not in the table gives 0, which is none of the listed codes: "ENOSPC" gives
    // ERROR_DISK_FULL, 112, but "EINTR" gives 0.
    for (const auto& [known, value] : errors)
        if (name == known) return static_cast<int>(value);
    return 0;
}

// What a handle is, and the standard handles, are the system's.
void install_faulty_calls()
{
    // The shared table is changed in place, so faults reach only calls made through it from here
    // on.
    platform::SystemCalls& calls = platform::system_calls;
    calls.create_file = faulty_create_file;
    calls.read_file = faulty_read_file;
    calls.write_file = faulty_write_file;
    calls.write_console = faulty_write_console;
    calls.close_handle = faulty_close_handle;
    calls.file_information = faulty_file_information;
}

}  // namespace faults
