// Runs in this process on Windows: the standard handles are the capture
// files for the length of a run, and the run's folder is the working
// folder.  Wine as root opens a read-only file for writing, so where one
// must be refused the call table refuses it, as Windows does.

#include "catalogue/in_process.hpp"
#include "support.hpp"
#include "windows/windows_calls.hpp"

#include <windows.h>

namespace catalogue::in_process {

namespace {

HANDLE saved[2] = {nullptr, nullptr};
HANDLE captures[2] = {nullptr, nullptr};
std::filesystem::path previous;

HANDLE create(const std::filesystem::path& file)
{
    return CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                       CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Windows refuses write access to a file with the read-only attribute;
// Wine as root does not, so this does it in Wine's place.
HANDLE WINAPI refusing_create_file(LPCWSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                                   DWORD disposition, DWORD flags, HANDLE model)
{
    constexpr DWORD WRITES = GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_DATA | FILE_APPEND_DATA;
    DWORD attributes = GetFileAttributesW(name);
    if ((access & WRITES) && attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & FILE_ATTRIBUTE_READONLY)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    return platform::REAL_SYSTEM_CALLS.create_file(name, access, share, security, disposition, flags, model);
}

}  // namespace

Host host() { return WINDOWS; }

bool refuses_read_only() { return test::read_only_is_refused(); }

void enter(const std::filesystem::path& folder, const std::filesystem::path& output,
           const std::filesystem::path& error)
{
    saved[0] = GetStdHandle(STD_OUTPUT_HANDLE);
    saved[1] = GetStdHandle(STD_ERROR_HANDLE);
    captures[0] = create(output);
    captures[1] = create(error);
    SetStdHandle(STD_OUTPUT_HANDLE, captures[0]);
    SetStdHandle(STD_ERROR_HANDLE, captures[1]);
    previous = std::filesystem::current_path();
    std::filesystem::current_path(folder);
}

void leave()
{
    std::filesystem::current_path(previous);
    SetStdHandle(STD_OUTPUT_HANDLE, saved[0]);
    SetStdHandle(STD_ERROR_HANDLE, saved[1]);
    for (HANDLE capture : captures) CloseHandle(capture);
}

bool where_read_only_is_refused(const std::function<bool()>& work)
{
    if (test::read_only_is_refused()) return work();
    platform::system_calls.create_file = refusing_create_file;
    bool gave = work();
    platform::system_calls.create_file = platform::REAL_SYSTEM_CALLS.create_file;
    return gave;
}

}  // namespace catalogue::in_process
