// The POSIX host's own header: the system calls it makes, behind one table
// so that a test can make any of them fail.  Production code never changes
// the table.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>

namespace platform {

struct SystemCalls {
    int (*open)(const char* path, int flags, mode_t mode);
    ssize_t (*read)(int fd, void* data, std::size_t count);
    ssize_t (*write)(int fd, const void* data, std::size_t count);
    int (*close)(int fd);
    int (*fstat)(int fd, struct stat* info);
};
extern SystemCalls system_calls;
extern const SystemCalls REAL_SYSTEM_CALLS;

}  // namespace platform
