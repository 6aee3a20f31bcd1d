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
// Whether the stream is in its write phase and can take bytes: what
// `ready_to_write` makes it, unless a write-out has failed since.
bool writing(const MailboxStream& stream);

// Loads the next block into the read window as the host gave it, without
// the text translation; false at the end of the input or after a read
// failure, then for ever.
bool load_block(MailboxStream& stream);

// Makes the read window hold a byte for the fast path, translating or
// loading as needed; false at the end of the input.
bool fill_window(MailboxStream& stream);

// The next byte without taking it, or END_OF_INPUT.  A text load is not
// translated for it: the next byte is found among the bytes as the host
// gave them.
int peek_slowly(MailboxStream& stream);
inline int peek_byte(MailboxStream& stream)
{
    return stream.read_pos != stream.read_end ? *stream.read_pos : peek_slowly(stream);
}

// Moves the bytes from `input` to `output` up to the next `stop` byte,
// which it leaves in the input: true at a `stop`, false at the end of the
// input.  The spans of `copy_until`.  From a binary input into a text
// output, and from a text load into a binary output, the text goes from
// the input's block into the output's in one pass (`add_crs_until`,
// `drop_crs_into`), the text load untranslated.
bool move_until(MailboxStream& input, MailboxStream& output, char8_t stop);

// Takes every `byte` at the read position, across loads, and gives how
// many; a text load is taken untranslated, its CRs passed over.
std::uint64_t count_and_skip(MailboxStream& input, char8_t byte);

// The windows as the vector scan takes them over, so that the stream's own
// fields keep their rules in this file's functions alone.
//
// The read window: the bytes of the current load from `start` to `end` as
// the host gave them, the CRs of a text load not yet dropped; empty before
// the first load.
struct RawWindow {
    const char8_t* start;
    const char8_t* end;
};
RawWindow take_raw_window(MailboxStream& stream);
// The next load as the host gave it; an empty window, with no start, at
// the end of the input and after a read failure, then for ever.
RawWindow next_raw_window(MailboxStream& stream);
// Gives the read window back: the input goes on at `at`, and the bytes of
// a text load from there to `end` are still as the host gave them; `ended`
// when the input ends at `end`, before a 0x1A.
void give_back_raw_window(MailboxStream& stream, const char8_t* at, const char8_t* end, bool ended);

// The write window: the scan stores from `at` up to `end`, the end of the
// block, bytes translated already; the stream must be ready to write.
struct BlockRoom {
    char8_t* at;
    char8_t* end;
};
BlockRoom take_block_room(MailboxStream& stream);
// Gives the write window back with the bytes up to `at` stored.
void give_back_block_room(MailboxStream& stream, char8_t* at);

// Stores `count` bytes as they are, whatever the mode, writing the block
// out whenever it is full: for bytes that are translated already.
void put_bytes(MailboxStream& stream, const char8_t* data, std::size_t count);

// How many bytes `write_straight` can take now, when the scan's stores end
// at `stored_to`: the room left in the block when nothing is pending in
// it, so that the write ends where a block of the file ends; 0 when
// something is pending or the stream failed.
std::size_t straight_room(const MailboxStream& stream, const char8_t* stored_to);

// Writes `count` bytes from `data`, which need no translation, to the file
// directly, bypassing the block; `count` is the `straight_room`.
void write_straight(MailboxStream& stream, const char8_t* data, std::size_t count);
