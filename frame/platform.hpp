// The platform layer: the one interface through which the converters reach
// the host.  Each host implements it in a folder of its own under frame/
// (posix/, windows/, dos/), beside its settings (host_settings.hpp) and a
// header with the host's own types and the table of its calls that the
// fault tests replace.  Nothing here names a host type: a file is an
// opaque handle, and every outcome is a standard type.
//
// A host supplies mechanisms only: it opens, reads, writes and closes, and
// tells what an open file is.  What to make of that (folders refused, the
// same file under two names, devices) is decided once, for every host, in
// file_policy.hpp.
//
// The calls are unbuffered and move the bytes unchanged: the blocks that
// keep system calls few, and the DOS text and binary modes, belong to the
// stream above them.
#pragma once

#include "host_settings.hpp"

#include <cstddef>
#include <cstdint>

namespace platform {

// An open file of the host: a descriptor, a Windows handle or a DOS handle.
using FileHandle = std::intptr_t;
constexpr FileHandle NO_FILE = -1;

enum class FileKind : std::uint8_t {
    disk,              // a file on a disk
    folder,            // never a mailbox
    character_device,  // the console, a printer, a null device
    other,             // a pipe, a FIFO, a socket
    unknown,           // the host could not tell
};

// What names one file, whatever name it was opened under: its bytes are
// the host's own (device and inode, volume and file index, canonical
// name).  A length of 0 means the host could not tell.
struct FileIdentity {
    std::uint8_t length = 0;
    std::uint8_t bytes[IDENTITY_SIZE] = {};
};

struct FileFacts {
    FileKind kind = FileKind::unknown;
    std::uint64_t size = 0;  // what a disk file opened for appending held at its open
    FileIdentity identity;   // of a disk file
};

enum class OpenFor : std::uint8_t {
    reading,    // an existing file, from its start
    updating,   // the same with write access too
    probing,    // like reading, but never waits on a FIFO
    appending,  // write access only, every write at the end of the file;
                // created as an ordinary file when missing, never emptied
};

// Opens `path`, a name in UTF-8 (WTF-8 on Windows), and tells in `facts`
// what was opened; NO_FILE when the host refuses the name.
FileHandle open_file(const char* path, OpenFor purpose, FileFacts& facts);

// Reads up to `count` bytes into `data`: how many (above 0), 0 at the end
// of the file, or -1 when the read failed.
std::ptrdiff_t read_file(FileHandle file, void* data, std::size_t count);

// Writes up to `count` bytes (above 0) from `data`: how many were taken
// (above 0), or -1 when the write failed or made no progress.  A caller
// continues a short write itself.
std::ptrdiff_t write_file(FileHandle file, const void* data, std::size_t count);

// Gives back a handle; 0 or -1, never retried.
int close_file(FileHandle file);

enum class Console : std::uint8_t { standard_output, standard_error };

// The handle of a console stream, which stays open for the whole run, and
// its kind; NO_FILE when the process has none.
FileHandle console_handle(Console which, FileKind& kind);

// Makes the process safe to run as a filter: a console that cannot be
// written or a file-size limit must give a failure at the close, not a
// signal; a closed standard stream must never be taken by a mailbox file;
// a disk error must fail a call rather than ask the user.
void prepare_process();

[[noreturn]] void exit_process(int status);

}  // namespace platform

// Each program's entry point, called by the host's start-up with the
// arguments as the host split the command line, in UTF-8 (WTF-8 on
// Windows), the program's own name first.
int program_main(int argc, char** argv);
