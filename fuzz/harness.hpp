// What the fuzz targets share: a property check that stops the run, a
// scratch folder for the files that streams need, and conversions run
// the way the programs run them.
#pragma once

#include "converter.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace fuzz {

// Stops the run with a message when a property does not hold; libFuzzer
// then keeps the input that broke it.
void require(bool holds, const char* property);

// A path in the scratch folder of this process.  The folder is made on
// first use, in /dev/shm where there is one, and removed at exit.
std::string scratch(std::string_view name);

void put_file(const std::string& path, std::string_view data);
std::string get_file(const std::string& path);
void remove_file(const std::string& path);

// Every byte that a stream opened on `path` with `mode` and blocks of
// `block` bytes delivers; the close must succeed.
std::string read_through(const std::string& path, const char* mode, std::size_t block);

// Hands `data` to a stream opened on `path` with `mode` and blocks of
// `block` bytes; the close must succeed.
void write_through(const std::string& path, const char* mode, std::string_view data, std::size_t block);

// One conversion by the frame, with blocks of `block` bytes: `input` is
// the input file, and the output holds `earlier` first, or is missing when
// `earlier` is null.  Gives the bytes appended; the conversion must succeed
// and the earlier bytes must be unchanged.
std::string convert(const ConverterProfile& profile, std::string_view input, const char* earlier,
                    std::size_t block = DEFAULT_BLOCK_SIZE);

inline std::string_view as_bytes(const std::uint8_t* data, std::size_t size)
{
    return {reinterpret_cast<const char*>(data), size};
}

}  // namespace fuzz
