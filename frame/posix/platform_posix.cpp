// The platform layer over POSIX descriptors.

#include "platform.hpp"
#include "posix_calls.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace platform {

namespace {

int call_open(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }
int call_fstat(int fd, struct stat* info) { return ::fstat(fd, info); }

int descriptor(FileHandle file) { return static_cast<int>(file); }

FileKind kind_of(mode_t mode)
{
    if (S_ISREG(mode)) return FileKind::disk;
    if (S_ISCHR(mode)) return FileKind::character_device;
    return FileKind::other;
}

}  // namespace

const SystemCalls REAL_SYSTEM_CALLS = {call_open, ::read, ::write, ::close, call_fstat};
SystemCalls system_calls = REAL_SYSTEM_CALLS;

const bool CONSOLE_TEXT_MODE = false;

FileHandle open_file(const char* path, OpenFor purpose, FileFacts& facts)
{
    int flags = O_CLOEXEC;
    switch (purpose) {
    case OpenFor::reading: flags |= O_RDONLY; break;
    case OpenFor::updating: flags |= O_RDWR; break;
    case OpenFor::probing: flags |= O_RDONLY | O_NONBLOCK; break;
    // Write access only: a FIFO then has no reader of our own, so the
    // bytes reach a real reader or the write fails.
    case OpenFor::appending: flags |= O_WRONLY | O_CREAT | O_APPEND; break;
    }
    int fd;
    do {
        fd = system_calls.open(path, flags, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return NO_FILE;

    // POSIX lets a folder be opened for reading; the converters refuse it.
    struct stat info {};
    if (system_calls.fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        system_calls.close(fd);
        return NO_FILE;
    }
    facts.kind = kind_of(info.st_mode);
    facts.size = facts.kind == FileKind::disk ? static_cast<std::uint64_t>(info.st_size) : 0;
    return fd;
}

std::ptrdiff_t read_file(FileHandle file, void* data, std::size_t count)
{
    ssize_t got;
    do {
        got = system_calls.read(descriptor(file), data, count);
    } while (got < 0 && errno == EINTR);
    return got < 0 ? -1 : got;
}

std::ptrdiff_t write_file(FileHandle file, const void* data, std::size_t count)
{
    ssize_t put;
    do {
        put = system_calls.write(descriptor(file), data, count);
    } while (put < 0 && errno == EINTR);
    return put <= 0 ? -1 : put;
}

// Don't retry close on EINTR: on Linux the descriptor is gone either way.
int close_file(FileHandle file) { return system_calls.close(descriptor(file)) == 0 ? 0 : -1; }

bool same_file(FileHandle one, FileHandle other)
{
    struct stat a {
    }, b{};
    if (system_calls.fstat(descriptor(one), &a) != 0 || system_calls.fstat(descriptor(other), &b) != 0)
        return true;
    return S_ISREG(a.st_mode) && S_ISREG(b.st_mode) && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

FileHandle console_handle(Console which, FileKind& kind)
{
    int fd = which == Console::standard_output ? STDOUT_FILENO : STDERR_FILENO;
    struct stat info {};
    kind = system_calls.fstat(fd, &info) == 0 ? kind_of(info.st_mode) : FileKind::other;
    return fd;
}

void prepare_process()
{
    // Setting a standard signal to SIG_IGN cannot fail.
    std::signal(SIGPIPE, SIG_IGN);  // NOLINT(cert-err33-c)
    std::signal(SIGXFSZ, SIG_IGN);  // NOLINT(cert-err33-c)
    // A standard descriptor that is closed would otherwise be handed out
    // for a mailbox file, and console lines would land in the mailbox.
    for (int fd = 0; fd <= 2; ++fd) {
        struct stat info {};
        if (system_calls.fstat(fd, &info) != 0) {
            int spare = system_calls.open("/dev/null", O_RDWR, 0);
            if (spare >= 0 && spare != fd) system_calls.close(spare);
        }
    }
}

void exit_process(int status) { ::_exit(status); }

}  // namespace platform
