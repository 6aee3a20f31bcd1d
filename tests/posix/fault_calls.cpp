// The fault runner's POSIX calls: open, read, write, close and fstat, each
// failing when the runner says, with errno set to the chosen error.

#include "fault_runner.hpp"
#include "posix/posix_calls.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace faults {

namespace {

const platform::SystemCalls& real = platform::REAL_SYSTEM_CALLS;

std::string role(int fd)
{
    std::string found = role_of(fd);
    return found == "other" && fd <= 2 ? "console" : found;
}

int faulty_open(const char* path, int flags, mode_t mode)
{
    std::string role = "other";
    if (path == inpath)
        role = "input";
    else if (path == outpath)
        role = (flags & O_ACCMODE) == O_RDONLY ? "probe" : "output";
    if (fails_now(OPEN, role)) {
        errno = error;
        return -1;
    }
    int fd = real.open(path, flags, mode);
    if (fd >= 0) opened(fd, role);
    return fd;
}

ssize_t faulty_read(int fd, void* data, std::size_t count)
{
    if (fails_now(READ, role(fd))) {
        errno = error;
        return -1;
    }
    return real.read(fd, data, count);
}

ssize_t faulty_write(int fd, const void* data, std::size_t count)
{
    if (fails_now(WRITE, role(fd))) {
        errno = error;
        return -1;
    }
    return real.write(fd, data, count);
}

// A close that fails has still given the descriptor back, as on Linux.
int faulty_close(int fd)
{
    bool fails = fails_now(CLOSE, role(fd));
    closed(fd);
    int result = real.close(fd);
    if (!fails) return result;
    errno = error;
    return -1;
}

// The fstat of a mailbox file tells at its open what it is.
int faulty_fstat(int fd, struct stat* info)
{
    if (fails_now(IDENTIFY, role(fd))) {
        errno = error;
        return -1;
    }
    return real.fstat(fd, info);
}

}  // namespace

int error_named(std::string_view name)
{
    const std::pair<std::string_view, int> errors[] = {{"EIO", EIO},       {"ENOSPC", ENOSPC},
                                                       {"EACCES", EACCES}, {"EMFILE", EMFILE},
                                                       {"EBADF", EBADF},   {"EINTR", EINTR}};
    for (const auto& [known, value] : errors)
        if (name == known) return value;
    return 0;
}

void install_faulty_calls()
{
    platform::system_calls = {faulty_open, faulty_read, faulty_write, faulty_close, faulty_fstat};
}

}  // namespace faults
