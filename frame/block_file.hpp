// A file moved to and from the host in large blocks, so that the mailbox
// streams above it can keep their 512-byte loads without paying a system
// call for each one.  The bytes are never changed here: the DOS text and
// binary modes belong to the stream.
#pragma once

#include "platform.hpp"

#include <cstddef>
#include <cstdint>

// The block a file moves per system call.  Tests and fuzz targets lower it
// to show that nothing above depends on where the blocks divide a file;
// it is read when a file is opened.  At 64 KiB a system call costs next to
// nothing beside the copy, larger blocks bring no more speed, and the two
// blocks of a conversion are all the memory it needs beyond its start.
constexpr std::size_t DEFAULT_BLOCK_SIZE = std::size_t{64} * 1024;
extern std::size_t block_size;

// The block is either read-ahead (`start` to `end` not yet taken) or
// pending output (`start` to `end` not yet written); a file is used for
// one of the two at a time.
struct BlockFile {
    platform::FileHandle handle = platform::NO_FILE;
    platform::FileKind kind = platform::FileKind::other;
    std::uint8_t* block = nullptr;
    std::size_t capacity = 0;
    std::size_t start = 0;
    std::size_t end = 0;
    bool writing = false;
};

// Attaches a handle to a file and gives it a block; false when no memory
// is left (the handle is then not closed).
bool attach_file(BlockFile& file, platform::FileHandle handle, platform::FileKind kind);

// The read-ahead, refilled with one system call when it is empty.  Gives
// the number of bytes at `file.block + file.start`: 0 at the end of the
// file, -1 when the read failed.
std::ptrdiff_t fill_file(BlockFile& file);

// Room for pending output at `file.block + file.end`; never 0, because a
// block is written out as soon as it is full.
std::size_t room_in_file(BlockFile& file);

// Counts `count` bytes placed in the room as pending, and writes the block
// out when that fills it; false when the write-out failed.
bool commit_to_file(BlockFile& file, std::size_t count);

// Writes every pending byte, continuing short writes; false when a write
// fails or makes no progress.  The pending bytes are dropped either way.
bool flush_file(BlockFile& file);

// Flushes, closes the handle and releases the block; -1 when either step
// failed.  The file is released in every case.
int release_file(BlockFile& file);
