// The Windows host's own header: the calls it makes on files and on the
// console streams, behind one table so that a test can make any of them
// fail, or give the program a console of its own making.  Production code
// never changes the table.
#pragma once

#include <windows.h>

namespace platform {

struct SystemCalls {
    HANDLE(WINAPI* create_file)
    (LPCWSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security, DWORD disposition, DWORD flags,
     HANDLE model);
    BOOL(WINAPI* read_file)(HANDLE file, LPVOID data, DWORD count, LPDWORD got, LPOVERLAPPED overlapped);
    BOOL(WINAPI* write_file)
    (HANDLE file, LPCVOID data, DWORD count, LPDWORD put, LPOVERLAPPED overlapped);
    BOOL(WINAPI* write_console)(HANDLE console, const VOID* text, DWORD count, LPDWORD put, LPVOID reserved);
    BOOL(WINAPI* close_handle)(HANDLE file);
    BOOL(WINAPI* file_information)(HANDLE file, LPBY_HANDLE_FILE_INFORMATION information);
    // What an open handle is, and whether it is a console window's.
    DWORD(WINAPI* file_type)(HANDLE file);
    BOOL(WINAPI* console_mode)(HANDLE console, LPDWORD mode);
    // STD_OUTPUT_HANDLE or STD_ERROR_HANDLE: null or INVALID_HANDLE_VALUE
    // when the process has no such stream.
    HANDLE(WINAPI* standard_handle)(DWORD which);
};
extern SystemCalls system_calls;
extern const SystemCalls REAL_SYSTEM_CALLS;

}  // namespace platform
