// What the parts of the stream share and nothing else needs.
#pragma once

#include "stream.hpp"

#include <cstddef>
#include <cstdint>

// Starts the write window over the block.  The first write-out is cut so
// that it ends where a block of the file ends (`file_size` is what the file
// holds), and every later one is a whole block at a block's place in the
// file: misaligned writes cost the kernel extra time.
void start_writing(MailboxStream& stream, std::uint64_t file_size);

// Whether bytes can be stored now: a writable stream that has not failed,
// in its write phase (read-ahead not yet delivered is dropped).
bool ready_to_write(MailboxStream& stream);

// Loads the next block into the read window as the host gave it, without
// the text translation; false at the end of the input or after a read
// failure, then for ever.
bool load_block(MailboxStream& stream);

// Makes the read window hold a byte for the fast path, translating or
// loading as needed; false at the end of the input.
bool fill_window(MailboxStream& stream);

// The next byte without taking it, or END_OF_INPUT.
inline int peek_byte(MailboxStream& stream)
{
    return stream.read_pos != stream.read_end || fill_window(stream) ? *stream.read_pos : END_OF_INPUT;
}

// Moves the bytes from `input` to `output` up to the next `stop` byte,
// which it leaves in the input: true at a `stop`, false at the end of the
// input.  The spans of `copy_until`.
bool move_until(MailboxStream& input, MailboxStream& output, char8_t stop);

// Takes every `byte` at the read position, across loads, and gives how many.
std::uint64_t take_all(MailboxStream& input, char8_t byte);

// Stores `count` bytes as they are, whatever the mode, writing the block
// out whenever it is full: for bytes that are translated already.
void put_bytes(MailboxStream& stream, const char8_t* data, std::size_t count);

// Writes `count` bytes from `data` to the file directly, bypassing the
// block, which must hold nothing pending; `count` is the room left in the
// block, so that the write ends where a block of the file ends, and the
// bytes need no translation.
void write_straight(MailboxStream& stream, const char8_t* data, std::size_t count);

// The DOS text translation in bulk (text_mode.cpp), with vector code where
// the processor has it and a portable twin that every host can run; the
// tests hold the two to the same result.
//
// `drop_crs` packs the `count` bytes at `data` that are not CR where they
// stand, in order, and gives how many there are: the text reading of a
// load.
std::size_t drop_crs(char8_t* data, std::size_t count);
std::size_t drop_crs_portable(char8_t* data, std::size_t count);

// Stores the text from `data` to `end` at `out` with each LF as CR LF, in
// bulk, for as long as the room up to `out_end` surely holds it; gives the
// new `out` and moves `data` past what it stored.  Where the processor
// cannot shuffle bytes it stores nothing, and the caller does it all.
char8_t* add_crs_in_bulk(char8_t* out, const char8_t* out_end, const char8_t*& data, const char8_t* end);
