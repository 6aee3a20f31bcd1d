// The platform layer over POSIX descriptors.

#include "platform.hpp"
#include "posix_calls.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#ifdef TOLVANE_COVERAGE
#include <sys/resource.h>
extern "C" void __gcov_dump();
#endif

namespace platform {

namespace {

int call_open(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }
int call_fstat(int fd, struct stat* info) { return ::fstat(fd, info); }

int descriptor(FileHandle file) { return static_cast<int>(file); }

// A call that a signal interrupted before it did anything is made again;
// every other result, a failure too, is the caller's.
template <typename Call>
auto retried(Call call)
{
    auto result = call();
    while (result < 0 && errno == EINTR) result = call();
    return result;
}

FileKind kind_of(mode_t mode)
{
    if (S_ISREG(mode)) return FileKind::disk;
    if (S_ISDIR(mode)) return FileKind::folder;
    if (S_ISCHR(mode)) return FileKind::character_device;
    return FileKind::other;
}

// The device and inode numbers, which every name of a file shares.
FileIdentity identity_of(const struct stat& info)
{
    FileIdentity identity;
    auto put = [&identity](std::uint64_t value) {
        for (int i = 0; i < 8; ++i)
            identity.bytes[identity.length++] = static_cast<std::uint8_t>(value >> (8 * i));
    };
    put(static_cast<std::uint64_t>(info.st_dev));
    put(static_cast<std::uint64_t>(info.st_ino));
    return identity;
}

}  // namespace

const SystemCalls REAL_SYSTEM_CALLS = {call_open, ::read, ::write, ::close, call_fstat};
SystemCalls system_calls = REAL_SYSTEM_CALLS;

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
    int fd = retried([&] { return system_calls.open(path, flags, 0666); });
    if (fd < 0) return NO_FILE;

    // POSIX lets a folder be opened for reading: the facts tell.
    struct stat info {};
    if (system_calls.fstat(fd, &info) != 0) return fd;  // the kind stays unknown
    facts.kind = kind_of(info.st_mode);
    if (facts.kind == FileKind::disk) {
        facts.size = static_cast<std::uint64_t>(info.st_size);
        facts.identity = identity_of(info);
    }
    return fd;
}

std::ptrdiff_t read_file(FileHandle file, void* data, std::size_t count)
{
    ssize_t got = retried([&] { return system_calls.read(descriptor(file), data, count); });
    return got < 0 ? -1 : got;
}

std::ptrdiff_t write_file(FileHandle file, const void* data, std::size_t count)
{
    ssize_t put = retried([&] { return system_calls.write(descriptor(file), data, count); });
    return put <= 0 ? -1 : put;
}

// Don't retry close on EINTR: on Linux the descriptor is gone either way.
int close_file(FileHandle file) { return system_calls.close(descriptor(file)) == 0 ? 0 : -1; }

FileHandle console_handle(Console which, FileKind& kind)
{
    int fd = which == Console::standard_output ? STDOUT_FILENO : STDERR_FILENO;
    struct stat info {};
    kind = system_calls.fstat(fd, &info) == 0 ? kind_of(info.st_mode) : FileKind::unknown;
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

void exit_process(int status)
{
#ifdef TOLVANE_COVERAGE
    // The build that counts which lines run writes its counts first: the
    // exit below skips the handlers that would.  A run under a file-size
    // limit would lose them, so they may grow to the hard limit.
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0) {
        limit.rlim_cur = limit.rlim_max;
        (void)::setrlimit(RLIMIT_FSIZE, &limit);
    }
    __gcov_dump();
#endif
    ::_exit(status);
}

}  // namespace platform
