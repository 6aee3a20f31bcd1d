// What the parts of the stream share and nothing else needs.
#pragma once

#include "stream.hpp"

#include <cstddef>
#include <cstdint>

// Hands the pending output to the file; false when it failed now or
// earlier.  Leaves an empty write window.
bool write_out(MailboxStream& stream);

// Moves the `count` bytes at `raw` that are not CR to `out`, in order, and
// gives how many there are: the text reading of a load.  `drop_crs` uses
// the processor's byte shuffles where it has them; `drop_crs_portable` runs
// on every host, and the tests hold the two to the same result.
std::size_t drop_crs(char8_t* out, const std::uint8_t* raw, std::size_t count);
std::size_t drop_crs_portable(char8_t* out, const std::uint8_t* raw, std::size_t count);
