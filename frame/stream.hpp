// Mailbox file streams: buffered byte streams with the DOS text and binary
// modes.  They serve the mailbox files and the console streams alike
// (`attach_console`), which are DOS text streams where DOS had them.
//
// The stored bytes of both mailbox forms depend on these modes, so they are
// reproduced exactly on every host:
//   - text reading drops every CR (0x0D), wherever it stands, and ends the
//     input at the first 0x1A, which is never delivered;
//   - text writing stores each LF (0x0A) as CR LF and every other byte,
//     CR and 0x1A included, unchanged; nothing is added at the close;
//   - binary mode changes nothing.
// An appending stream always writes at the current end of the file, and
// opening one never empties the file.
//
// A stream owns one block, the buffer of its file: each load reads a
// block's worth from the host into it, and each write-out writes it to the
// host.  The host's calls are unbuffered, so the filters' scans (scan/)
// copy each byte once, from the input's block to the output's, or not at
// all, where a block's worth goes to the file straight from the input's
// block.  The text translation in bulk takes the fast path the stream was
// opened with (vectors/fast_paths.hpp).
#pragma once

#include "mailbox_bytes.hpp"
#include "platform.hpp"
#include "vectors/fast_paths.hpp"

#include <cstddef>

constexpr int END_OF_INPUT = -1;

// The block of a file, the host's (host_settings.hpp): the two blocks of
// a conversion are all the memory it needs beyond its start.  Tests and
// fuzz targets open streams with small blocks to show that nothing depends
// on where the blocks divide a file.
constexpr std::size_t DEFAULT_BLOCK_SIZE = platform::BLOCK_SIZE;

struct MailboxStream {
    // Read window: `read_pos` to `load_end` is what is left of the last
    // load, and `read_pos` to `read_end` is ready to deliver as it stands
    // (in text mode: its CRs dropped, and before any 0x1A).  A text load
    // arrives with nothing ready, for the scans to translate on their way
    // to the output.  Null while the stream is not being read.
    const char8_t* read_pos = nullptr;
    const char8_t* read_end = nullptr;
    const char8_t* load_end = nullptr;
    // Write window: `write_start` to `write_pos` is pending output, and the
    // fast path stores up to `write_end`.  A text-mode or line-buffered
    // stream keeps `write_end` at `write_pos`, so that every byte takes the
    // slow path, which stores LF as CR LF or looks for the line end.  Null
    // while the stream is not being written.
    char8_t* write_start = nullptr;
    char8_t* write_pos = nullptr;
    char8_t* write_end = nullptr;

    char8_t* block = nullptr;  // `capacity` bytes, from open to close
    std::size_t capacity = 0;
    platform::FileHandle handle = platform::NO_FILE;
    platform::FileFacts facts;  // what the host told of the file at its open
    bool can_read = false;
    bool can_write = false;
    bool text = true;
    bool line_buffered = false;  // a character device: the console, a printer
    bool at_end = false;         // nothing more to load: the end, a 0x1A or a failure; sticky
    bool failed = false;         // a read or a write-out failed; sticky
    FastPath fast_path = FastPath::portable;

    MailboxStream* previous_open = nullptr;  // the streams still open, for the exit
    MailboxStream* next_open = nullptr;
};

// Opens `path` with a mode string, read as the DOS C library read it:
//   - the first letter: "r" reads an existing file from its start, "a"
//     appends, creating a missing file as an ordinary empty one and never
//     emptying one that is there; anything else is no mode;
//   - a "+" as the second character, or as the third after "t" or "b",
//     adds the other access: writing to an "r" stream (an "a" stream is
//     still opened for writing alone, since nothing reads an output);
//   - the translation letter, the character after the first letter and
//     its "+": "t" is text, "b" binary, anything else (the end of the
//     string included) the default, text;
//   - later characters are ignored.
// Gives null when the system refuses the file, it is a folder, the mode is
// not one, or no memory is left.  `block_size` bytes move per call to the
// host; `fast_path` is the way the text translation goes in bulk.
MailboxStream* open_stream(const char* path, const char* mode, std::size_t block_size = DEFAULT_BLOCK_SIZE,
                           FastPath fast_path = best_fast_path());

// Writes out what is pending, closes the file and releases the stream.
// Gives 0, or -1 when a read or a write-out failed at any time, or the
// close failed.  The stream is released in every case.
int close_stream(MailboxStream* stream);

// The console streams are mailbox streams too, write-only: a DOS text
// stream where the host's consoles are (CONSOLE_TEXT_MODE), binary
// elsewhere, and line-buffered on a character device.  `attach_console`
// gives the stream of one, which stays open and is never in the list of
// open streams; its block is static, so that a console needs no memory
// and a run that is short of it can still say so, and it takes the
// portable path, its texts being a few lines.  Null when the process has
// no such console stream.
MailboxStream* attach_console(platform::Console which);

// Writes out what is pending; false when that failed now or earlier.
bool flush_stream(MailboxStream& stream);

// At process exit: writes out and closes every stream still open.
void close_open_streams();

// The slow paths, out of line.  `refill_stream` loads the next block and
// delivers its first byte.  `write_span` hands `count` bytes over, translated
// as the mode says; the block is written out when it is full and more
// bytes come.
int refill_stream(MailboxStream& stream) noexcept;
int overflow_stream(MailboxStream& stream, int byte) noexcept;
void write_span(MailboxStream& stream, const char8_t* data, std::size_t count) noexcept;

// The next byte, 0 to 255, or END_OF_INPUT at the end of the input and
// after a read failure, then for ever.
inline int read_byte(MailboxStream& stream)
{
    return stream.read_pos != stream.read_end ? *stream.read_pos++ : refill_stream(stream);
}

// Hands one byte over; gives it back (0 to 255), or -1 when the stream
// cannot take it.
inline int write_byte(MailboxStream& stream, int byte)
{
    if (stream.write_pos != stream.write_end) {
        *stream.write_pos++ = static_cast<char8_t>(byte);
        return byte & 0xFF;
    }
    return overflow_stream(stream, byte);
}

// Moves the bytes from `input` to `output` up to the next `stop` byte,
// span by span, and gives that byte, or END_OF_INPUT.
//
// A span is the longest run of bytes in the read window that holds no
// `stop`: `memchr` finds its end and `write_span` stores it in bulk.  The
// read window has lost its CRs and ends before a 0x1A in text mode, so a
// span never holds one.  The filters' portable scan moves its text so.
int copy_until(MailboxStream& input, MailboxStream& output, char8_t stop) noexcept;

// True when both streams are on the same disk file, under whatever names
// they were opened, or when the host could not tell (file_policy.hpp).
bool same_file(const MailboxStream& one, const MailboxStream& other);
