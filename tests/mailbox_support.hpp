// What the tests and the fuzz targets share of the converters: streams
// read and written through, and conversions run by the frame itself.
// Nothing here checks or reports: each helper says what went wrong in its
// result, and the caller turns that into a test failure or a stopped fuzz
// run.
#pragma once

#include "converter.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace support {

// Every byte that a stream opened on `path` with `mode` and blocks of
// `block` bytes delivers; nothing when it does not open, gives a value that
// is not a byte, does not give END_OF_INPUT for ever, or does not close
// cleanly.
std::optional<std::string> read_through(const std::string& path, const char* mode,
                                        std::size_t block = DEFAULT_BLOCK_SIZE,
                                        FastPath fast_path = best_fast_path());

// Hands `data` to a stream opened on `path` with `mode` and blocks of
// `block` bytes; false when it does not open, a byte is not taken, or the
// close fails.
bool write_through(const std::string& path, const char* mode, std::string_view data,
                   std::size_t block = DEFAULT_BLOCK_SIZE, FastPath fast_path = best_fast_path());

// One conversion by the frame (`convert`), with blocks of `block` bytes
// and the streams on `fast_path`:
// `input` is written to `in`, and `out` holds `earlier` first, or is
// missing when `earlier` is null.  Gives the bytes appended; nothing when
// the conversion does not succeed or the earlier bytes changed.
std::optional<std::string> convert(const ConverterProfile& profile, std::string_view input,
                                   const char* earlier, const std::string& in, const std::string& out,
                                   std::size_t block = DEFAULT_BLOCK_SIZE,
                                   FastPath fast_path = best_fast_path());

// Makes an Elm mailbox without CR and 0x1A one whose Waffle form survives
// merisk and then tolvane: one that ends in a delimiter line gets a last
// byte of text.  After the last text, a run that an LF ends would be
// written, join the final run and go with it.
std::string without_closing_delimiter(std::string elm);

}  // namespace support
