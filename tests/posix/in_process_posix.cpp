// Runs in this process on POSIX: the standard descriptors are pointed at
// the capture files for the length of a run, and the run's folder is the
// working folder.  Root is refused no open, so what must be refused one
// runs in a child process as user 65534.

#include "catalogue/in_process.hpp"
#include "support.hpp"

#include <fcntl.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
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

bool where_read_only_is_refused(const std::function<bool()>& work)
{
    if (::geteuid() != 0) return work();
    (void)std::fflush(stdout);
    (void)std::fflush(stderr);
    pid_t child = ::fork();
    if (child == 0) {
        ::alarm(test::RUN_SECONDS);
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(126);
        ::_exit(work() ? 0 : 1);
    }
    int status = 0;
    if (child < 0) return false;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace catalogue::in_process
