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

// Every byte that a stream opened on `path` with `mode` delivers; the
// close must succeed.
std::string read_through(const std::string& path, const char* mode);

// Hands `data` to a stream opened on `path` with `mode`; the close must
// succeed.
void write_through(const std::string& path, const char* mode, std::string_view data);

// One conversion with the program's filter and stream modes, as the frame
// runs it: `input` is the input file, and the output holds `earlier`
// first, or is missing when `earlier` is null.  Gives the bytes appended;
// the earlier bytes must be unchanged.
std::string convert(const ConverterProfile& profile, std::string_view input, const char* earlier,
                    bool output_existed);

inline std::string_view as_bytes(const std::uint8_t* data, std::size_t size)
{
    return {reinterpret_cast<const char*>(data), size};
}

}  // namespace fuzz
