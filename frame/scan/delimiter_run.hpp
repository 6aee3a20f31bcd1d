// Delimiter runs: the runs of control-A bytes that mark message boundaries
// in both mailbox forms.  A filter holds a run as its length alone and
// writes it back with the same number of bytes.
#pragma once

#include "stream.hpp"

#include <cstdint>

// Wide enough for a run as long as any file: a narrower count would wrap
// and lose or corrupt the run.
using RunLength = std::uint64_t;

// What follows a delimiter run that ends, in the form being written: a
// Waffle mailbox drops the line ends after it, up to the next other byte,
// and an Elm mailbox gives it a line end of its own.
enum class AfterRun : std::uint8_t { line_ends_dropped, line_end_added };

// A run of control-A bytes to write from, made at compile time.
struct ConstantRun {
    char8_t bytes[64];
    constexpr ConstantRun() : bytes{}
    {
        for (char8_t& byte : bytes) byte = CONTROL_A;
    }
};
inline constexpr ConstantRun CONSTANT_RUN{};

// Writes a run of `length` control-A bytes, in pieces of the constant run.
inline void write_run(MailboxStream& output, RunLength length)
{
    constexpr std::size_t PIECE = sizeof CONSTANT_RUN.bytes;
    for (; length > PIECE; length -= PIECE) write_span(output, CONSTANT_RUN.bytes, PIECE);
    write_span(output, CONSTANT_RUN.bytes, static_cast<std::size_t>(length));
}
