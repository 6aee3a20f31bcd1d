// Mailbox file streams: buffered byte streams with the DOS text and binary
// modes.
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
// `read_byte` and `write_byte` are inline and only compare a cursor with an
// end; loading, the text translation and write-outs are out of line.  The
// cursors are `char8_t` pointers on purpose: a store through a `char` or
// `unsigned char` pointer may alias any object, cursors included, and would
// force the compiler to reload them after every byte.
#pragma once

#include "block_file.hpp"

#include <cstddef>

constexpr int END_OF_INPUT = -1;
constexpr std::size_t STREAM_BUFFER_SIZE = 512;

struct MailboxStream {
    // Read window: bytes loaded and not yet delivered; both null while the
    // buffer is not being read.
    char8_t* read_pos = nullptr;
    char8_t* read_end = nullptr;
    // Write window: `buffer` to `write_pos` is pending output; the fast path
    // may store up to `write_end`.  Both null while the buffer is not being
    // written.  A line-buffered stream keeps the window empty, so that every
    // byte takes the slow path, which looks for the line end.
    char8_t* write_pos = nullptr;
    char8_t* write_end = nullptr;

    char8_t* buffer = nullptr;  // STREAM_BUFFER_SIZE bytes and a mark, from open to close
    BlockFile file;
    bool can_read = false;
    bool can_write = false;
    bool text = true;
    bool line_buffered = false;  // a character device: the console, a printer
    bool at_end = false;         // END_OF_INPUT given; sticky
    bool failed = false;         // a read or a write-out failed; sticky

    MailboxStream* previous_open = nullptr;  // the streams still open, for the exit
    MailboxStream* next_open = nullptr;
};

// Opens `path` with a mode string: "r" or "a", then an optional "+",
// then "t" or "b" (or "b+"/"t+"); see the source for the exact reading.
// Gives null when the system refuses the file, the mode is not one of
// these, or no memory is left.
MailboxStream* open_stream(const char* path, const char* mode);

// Writes out what is pending, closes the file and releases the stream.
// Gives 0, or -1 when a read or a write-out failed at any time, or the
// close failed.  The stream is released in every case.
int close_stream(MailboxStream* stream);

// A write-only stream over a console stream, which stays open: a DOS text
// stream where the host's consoles are, binary elsewhere.  Null when no
// memory is left.
MailboxStream* attach_console(platform::Console which);

// Writes out what is pending, through to the system; false on failure.
bool flush_stream(MailboxStream& stream);

// At process exit: writes out and closes every stream still open.
void close_open_streams();

int refill_stream(MailboxStream& stream) noexcept;
int overflow_stream(MailboxStream& stream, int byte) noexcept;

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

// A filter's working copies of a stream's cursors: a `ReadCursor` on its
// input, a `WriteCursor` on its output.
//
// Within a filter's loop the stream is reached through a reference, and
// its slow paths are calls that may change any part of it, so the
// compiler has to keep the stream's own cursors in memory: every byte then
// loads and stores them, and a byte stored through a cursor that was just
// stored itself waits several cycles for it.  A cursor is a local object
// whose address never leaves the inline functions below, so the compiler
// keeps its two positions in registers.  It hands its position back to
// the stream before each slow path and when it goes out of scope, and
// takes the stream's window again after each slow path.  A stream has at
// most one cursor at a time, and while it has one, nothing else uses it.
//
// A read window is always followed by WINDOW_MARK, a control-A: the one
// byte that both filters test for.  A cursor's fast path then compares the
// byte itself with the mark; any other byte cannot be past the window, so
// one comparison serves for the byte and for the window's end, and the
// compiler folds the filter's own test for a control-A into it.  Only a
// real control-A, or the mark itself, compares the cursor with the end.
constexpr char8_t WINDOW_MARK = 0x01;

struct ReadCursor {
    explicit ReadCursor(MailboxStream& stream) : stream(stream) { take_window(); }
    ~ReadCursor() { hand_back(); }
    ReadCursor(const ReadCursor&) = delete;
    ReadCursor& operator=(const ReadCursor&) = delete;

    // A stream that is not being read has no window; the cursor's empty
    // window is then this mark alone.
    static constexpr char8_t NO_WINDOW = WINDOW_MARK;

    void take_window()
    {
        pos = stream.read_pos ? stream.read_pos : &NO_WINDOW;
        end = stream.read_pos ? stream.read_end : &NO_WINDOW;
    }
    void hand_back()
    {
        if (pos != &NO_WINDOW) stream.read_pos = stream.buffer + (pos - stream.buffer);
    }

    MailboxStream& stream;
    const char8_t* pos;
    const char8_t* end;
};

struct WriteCursor {
    explicit WriteCursor(MailboxStream& stream) : stream(stream), pos(stream.write_pos), end(stream.write_end)
    {
    }
    ~WriteCursor() { stream.write_pos = pos; }
    WriteCursor(const WriteCursor&) = delete;
    WriteCursor& operator=(const WriteCursor&) = delete;

    MailboxStream& stream;
    char8_t* pos;
    char8_t* end;
};

// `read_byte` and `write_byte` through a cursor, with the same results as
// on the stream itself.
inline int read_byte(ReadCursor& cursor)
{
    int byte = *cursor.pos;
    if (byte != WINDOW_MARK || cursor.pos != cursor.end) {
        ++cursor.pos;
        return byte;
    }
    cursor.hand_back();
    byte = refill_stream(cursor.stream);
    cursor.take_window();
    return byte;
}

inline int write_byte(WriteCursor& cursor, int byte)
{
    if (cursor.pos != cursor.end) {
        *cursor.pos++ = static_cast<char8_t>(byte);
        return byte & 0xFF;
    }
    cursor.stream.write_pos = cursor.pos;
    int result = overflow_stream(cursor.stream, byte);
    cursor.pos = cursor.stream.write_pos;
    cursor.end = cursor.stream.write_end;
    return result;
}

// The plain read-only open of the output probe: never creates a file and
// never waits; gives a handle, or -1 (NO_FILE) for a missing file, a
// folder or a refused one.
platform::FileHandle open_handle(const char* path);

// Closes a handle of `open_handle`; -1 for one that is not open.
int close_handle(platform::FileHandle handle);

// True when both streams are on the same regular file, under whatever
// names they were opened.
bool same_file(const MailboxStream& one, const MailboxStream& other);
