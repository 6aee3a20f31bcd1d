// What the parts of the stream share and nothing else needs.
#pragma once

#include "stream.hpp"

#include <cstddef>
#include <cstdint>

// The bytes the DOS text mode translates.
constexpr std::uint8_t CR = 0x0D;
constexpr std::uint8_t LF = 0x0A;
constexpr std::uint8_t CTRL_Z = 0x1A;  // the DOS end of a text file

// Hands the pending output to the file; false when it failed now or
// earlier.  Leaves an empty write window.
bool write_out(MailboxStream& stream);

// The DOS text translation (dos_text.cpp).  `drop_crs` moves the `count`
// bytes at `raw` that are not CR to `out`, in order, and gives how many
// there are: the text reading of a load.  It uses the processor's byte
// shuffles where it has them; `drop_crs_portable` runs on every host, and
// the tests hold the two to the same result.
std::size_t drop_crs(char8_t* out, const std::uint8_t* raw, std::size_t count);
std::size_t drop_crs_portable(char8_t* out, const std::uint8_t* raw, std::size_t count);

// Stores the text from `data` to `end` at `out` with each LF as CR LF, in
// bulk, for as long as the room up to `out_end` surely holds it; gives the
// new `out` and moves `data` past what it stored.  Where the processor
// cannot shuffle bytes it stores nothing, and the caller does it all.
std::uint8_t* add_crs_in_bulk(std::uint8_t* out, const std::uint8_t* out_end, const char8_t*& data,
                              const char8_t* end);
