// Runs in this process on POSIX: the standard descriptors are pointed at
// the capture files for the length of a run, and the run's folder is the
// working folder.

#include "catalogue/in_process.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace catalogue::in_process {

namespace {

int saved[2] = {-1, -1};
std::filesystem::path previous;

void point(int fd, const std::filesystem::path& file)
{
    int capture = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    ::dup2(capture, fd);
    ::close(capture);
}

}  // namespace

Host host() { return POSIX; }

bool refuses_read_only() { return ::geteuid() != 0; }

void enter(const std::filesystem::path& folder, const std::filesystem::path& output,
           const std::filesystem::path& error)
{
    (void)std::fflush(stdout);
    (void)std::fflush(stderr);
    saved[0] = ::dup(1);
    saved[1] = ::dup(2);
    point(1, output);
    point(2, error);
    previous = std::filesystem::current_path();
    std::filesystem::current_path(folder);
}

void leave()
{
    std::filesystem::current_path(previous);
    for (int fd = 1; fd <= 2; ++fd) {
        ::dup2(saved[fd - 1], fd);
        ::close(saved[fd - 1]);
    }
}

}  // namespace catalogue::in_process
