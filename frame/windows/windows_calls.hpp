// The Windows host's own header: the calls it makes on files, behind one
// table so that a test can make any of them fail.  Production code never
// changes the table.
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
};
extern SystemCalls system_calls;
extern const SystemCalls REAL_SYSTEM_CALLS;

}  // namespace platform
