// The platform layer: the only place that calls the operating system.
//
// The converters were written against the DOS file calls; here a small
// buffered file over POSIX descriptors takes their place.  A `PlatformFile`
// moves data to and from the kernel in large blocks, so that the mailbox
// streams above it can keep their 512-byte loads without paying a system
// call for each one.  The bytes are never changed here: the DOS text and
// binary modes belong to the stream.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>

namespace platform {

// The system calls this layer makes, behind one table so that a test can
// make any of them fail.  Production code never changes it.
struct SystemCalls {
    int (*open)(const char* path, int flags, mode_t mode);
    ssize_t (*read)(int fd, void* data, std::size_t count);
    ssize_t (*write)(int fd, const void* data, std::size_t count);
    int (*close)(int fd);
    int (*fstat)(int fd, struct stat* info);
};
extern SystemCalls system_calls;
extern const SystemCalls REAL_SYSTEM_CALLS;

// The block a file moves per system call.  Tests and fuzz targets lower it
// to show that nothing above depends on where the blocks divide a file;
// it is read when a file is opened.  At 64 KiB a system call costs next to
// nothing beside the copy, larger blocks bring no more speed, and the two
// blocks of a conversion are all the memory it needs beyond its start.
constexpr std::size_t DEFAULT_BLOCK_SIZE = std::size_t{64} * 1024;
extern std::size_t block_size;

enum class FileKind : std::uint8_t { regular, directory, character_device, other };

// What a descriptor is, as far as the converters care.
struct FileIdentity {
    FileKind kind = FileKind::other;
    dev_t device = 0;
    ino_t inode = 0;
};

enum class OpenFor : std::uint8_t {
    reading,            // existing file, from its start
    updating,           // the same with write access too
    probing,            // like reading, but never waits on a FIFO
    appending,          // created 0666 less the umask when missing, never truncated
    reading_appending,  // the same with read access too
};

// A buffered file.  The block is either read-ahead (`start` to `end` not
// yet taken) or pending output (`start` to `end` not yet written); a file
// is used for one of the two at a time.
struct PlatformFile {
    int fd = -1;
    FileIdentity identity;
    std::uint8_t* block = nullptr;
    std::size_t capacity = 0;
    std::size_t start = 0;
    std::size_t end = 0;
    bool writing = false;
};

// Opens a descriptor; -1 when the system refuses.  A directory is refused
// here as well, since POSIX lets one be opened for reading.
int open_descriptor(const char* path, OpenFor purpose, FileIdentity* identity);

// What a descriptor refers to; false when the system cannot tell.
bool identify_descriptor(int fd, FileIdentity& identity);

// Gives back a descriptor; 0 or -1, never retried.
int close_descriptor(int fd);

// Attaches a descriptor to a file and gives it a block; false when no
// memory is left (the descriptor is then not closed).
bool attach_file(PlatformFile& file, int fd, const FileIdentity& identity);

// The read-ahead, refilled with one system call when it is empty.  Gives
// the number of bytes at `file.block + file.start`: 0 at the end of the
// file, -1 when the read failed.
std::ptrdiff_t fill_file(PlatformFile& file);

// Room for pending output at `file.block + file.end`; never 0, because a
// block is written out as soon as it is full.
std::size_t room_in_file(PlatformFile& file);

// Counts `count` bytes placed in the room as pending, and writes the block
// out when that fills it; false when the write-out failed.
bool commit_to_file(PlatformFile& file, std::size_t count);

// Writes every pending byte, continuing short writes; false when a write
// fails or makes no progress.  The pending bytes are dropped either way.
bool flush_file(PlatformFile& file);

// Flushes, closes the descriptor and releases the block; -1 when either
// step failed.  The file is released in every case.
int release_file(PlatformFile& file);

// Makes the process safe to run as a filter: a console that cannot be
// written or a file-size limit must give a failure at the close, not a
// signal, and a closed standard descriptor must never be taken by a
// mailbox file.
void prepare_process();

[[noreturn]] void exit_process(int status);

}  // namespace platform
