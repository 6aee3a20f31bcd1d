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
