#include "platform.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

namespace platform {

namespace {

int call_open(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }
int call_fstat(int fd, struct stat* info) { return ::fstat(fd, info); }

FileKind kind_of(mode_t mode)
{
    if (S_ISREG(mode)) return FileKind::regular;
    if (S_ISDIR(mode)) return FileKind::directory;
    if (S_ISCHR(mode)) return FileKind::character_device;
    return FileKind::other;
}

}  // namespace

const SystemCalls REAL_SYSTEM_CALLS = {call_open, ::read, ::write, ::close, call_fstat};
SystemCalls system_calls = REAL_SYSTEM_CALLS;
std::size_t block_size = DEFAULT_BLOCK_SIZE;

int open_descriptor(const char* path, OpenFor purpose, FileIdentity* identity)
{
    int flags = O_CLOEXEC;
    switch (purpose) {
    case OpenFor::reading: flags |= O_RDONLY; break;
    case OpenFor::updating: flags |= O_RDWR; break;
    case OpenFor::probing: flags |= O_RDONLY | O_NONBLOCK; break;
    case OpenFor::appending: flags |= O_WRONLY | O_CREAT | O_APPEND; break;
    case OpenFor::reading_appending: flags |= O_RDWR | O_CREAT | O_APPEND; break;
    }
    int fd;
    do {
        fd = system_calls.open(path, flags, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return -1;

    FileIdentity found;
    if (!identify_descriptor(fd, found) || found.kind == FileKind::directory) {
        system_calls.close(fd);
        return -1;
    }
    if (identity) *identity = found;
    return fd;
}

bool identify_descriptor(int fd, FileIdentity& identity)
{
    struct stat info {};
    if (system_calls.fstat(fd, &info) != 0) return false;
    identity = {kind_of(info.st_mode), info.st_dev, info.st_ino};
    return true;
}

// Don't retry close on EINTR: on Linux the descriptor is gone either way.
int close_descriptor(int fd) { return system_calls.close(fd) == 0 ? 0 : -1; }

bool attach_file(PlatformFile& file, int fd, const FileIdentity& identity)
{
    // A block starts on a page of its own.  The kernel copies to and from
    // it with string instructions, which on some processors run at a
    // fraction of their speed into a buffer that is not so aligned.
    constexpr std::size_t PAGE = 4096;
    std::size_t capacity = block_size > 0 ? block_size : 1;
    auto* block = static_cast<std::uint8_t*>(std::aligned_alloc(PAGE, (capacity + PAGE - 1) / PAGE * PAGE));
    if (!block) return false;
    file = PlatformFile{fd, identity, block, capacity, 0, 0, false};
    return true;
}

std::ptrdiff_t fill_file(PlatformFile& file)
{
    if (file.writing) {
        if (!flush_file(file)) return -1;
        file.writing = false;
    }
    if (file.start == file.end) {
        ssize_t got;
        do {
            got = system_calls.read(file.fd, file.block, file.capacity);
        } while (got < 0 && errno == EINTR);
        file.start = 0;
        file.end = got > 0 ? static_cast<std::size_t>(got) : 0;
        if (got < 0) return -1;
    }
    return static_cast<std::ptrdiff_t>(file.end - file.start);
}

std::size_t room_in_file(PlatformFile& file)
{
    if (!file.writing) {
        // Read-ahead not yet taken is dropped: an appending file writes at
        // the end of the file whatever was read.
        file.start = file.end = 0;
        file.writing = true;
    }
    return file.capacity - file.end;
}

bool commit_to_file(PlatformFile& file, std::size_t count)
{
    file.end += count;
    return file.end < file.capacity || flush_file(file);
}

bool flush_file(PlatformFile& file)
{
    if (!file.writing) return true;
    bool ok = true;
    while (file.start < file.end) {
        ssize_t put = system_calls.write(file.fd, file.block + file.start, file.end - file.start);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) {
            ok = false;
            break;
        }
        file.start += static_cast<std::size_t>(put);
    }
    file.start = file.end = 0;
    return ok;
}

int release_file(PlatformFile& file)
{
    bool flushed = flush_file(file);
    int closed = close_descriptor(file.fd);
    std::free(file.block);
    file = PlatformFile{};
    return flushed && closed == 0 ? 0 : -1;
}

void prepare_process()
{
    // Setting a standard signal to SIG_IGN cannot fail.
    std::signal(SIGPIPE, SIG_IGN);  // NOLINT(cert-err33-c)
    std::signal(SIGXFSZ, SIG_IGN);  // NOLINT(cert-err33-c)
    // A standard descriptor that is closed would otherwise be handed out
    // for a mailbox file, and console lines would land in the mailbox.
    for (int fd = 0; fd <= 2; ++fd) {
        FileIdentity identity;
        if (!identify_descriptor(fd, identity)) {
            int spare = system_calls.open("/dev/null", O_RDWR, 0);
            if (spare >= 0 && spare != fd) system_calls.close(spare);
        }
    }
}

void exit_process(int status) { ::_exit(status); }

}  // namespace platform
