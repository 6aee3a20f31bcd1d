// Runs in this process on Windows: the standard handles are the capture
// files for the length of a run, and the run's folder is the working
// folder.

#include "catalogue/in_process.hpp"
#include "support.hpp"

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

}  // namespace catalogue::in_process
