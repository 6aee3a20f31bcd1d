// The platform layer: the one interface through which the converters reach
// the host.  Each host implements it in a folder of its own under frame/
// (posix/, windows/), beside a header with the host's own types and the
// table of its calls that the fault tests replace.  Nothing here names a
// host type: a file is an opaque handle, and every outcome is a standard
// type.
//
// The calls are unbuffered and move the bytes unchanged: the blocks that
// keep system calls few, and the DOS text and binary modes, belong to the
// stream above them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// The block a file moves per call, and the alignment of its start: 64 KiB
// on a page of its own; on DOS, where code, data, both blocks and the
// stack share one 64 KiB segment, 8 KiB on a paragraph.
#ifdef TOLVANE_HOST_DOS
inline constexpr std::size_t BLOCK_SIZE = std::size_t{8} * 1024;
inline constexpr std::size_t BLOCK_ALIGNMENT = 16;
#else
inline constexpr std::size_t BLOCK_SIZE = std::size_t{64} * 1024;
inline constexpr std::size_t BLOCK_ALIGNMENT = 4096;
#endif

// An open file of the host: a descriptor, a Windows handle or a DOS handle.
using FileHandle = std::intptr_t;
constexpr FileHandle NO_FILE = -1;

// What an open file is, as far as the streams care: a character device
// (the console, a printer) is line-buffered.  Folders are never opened.
enum class FileKind : std::uint8_t { disk, character_device, other };

struct FileFacts {
    FileKind kind = FileKind::other;
    std::uint64_t size = 0;  // the bytes a disk file held when it was opened
};

enum class OpenFor : std::uint8_t {
    reading,    // an existing file, from its start
    updating,   // the same with write access too
    probing,    // like reading, but never waits on a FIFO
    appending,  // write access only, every write at the end of the file;
                // created as an ordinary file when missing, never emptied
};

// Opens `path`, a name in UTF-8 (on Windows WTF-8, which also keeps
// unpaired surrogates); NO_FILE when the host refuses it or it
// names a folder.  `facts` tells what was opened.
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

// True when both handles are on the same disk file, under whatever names
// they were opened, and also when the host cannot tell: a file is then
// never appended to itself.
bool same_file(FileHandle one, FileHandle other);

enum class Console : std::uint8_t { standard_output, standard_error };

// The handle of a console stream, which stays open for the whole run;
// NO_FILE when the process has none.
FileHandle console_handle(Console which, FileKind& kind);

// Whether the console streams are DOS text streams, each LF written as
// CR LF: on Windows, as on DOS.  POSIX consoles keep the host's LF.
extern const bool CONSOLE_TEXT_MODE;

// Makes the process safe to run as a filter: a console that cannot be
// written or a file-size limit must give a failure at the close, not a
// signal, and a closed standard stream must never be taken by a mailbox
// file.
void prepare_process();

[[noreturn]] void exit_process(int status);

}  // namespace platform

// Each program's entry point, called by the host's start-up with the
// arguments as the host split the command line, in UTF-8 (on Windows
// WTF-8), the program's own name first.
int program_main(int argc, char** argv);
