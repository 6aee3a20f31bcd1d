// Delimiter runs: the runs of control-A bytes that mark message boundaries
// in both mailbox forms.  A filter holds a run as its length alone and
// writes it back with the same number of bytes.
#pragma once

#include "stream.hpp"

#include <cstdint>

constexpr int CONTROL_A = 0x01;
constexpr int LINE_FEED = 0x0A;

// Wide enough for a run as long as any file: a narrower count would wrap
// and lose or corrupt the run.
using RunLength = std::uint64_t;

inline void write_run(WriteCursor& output, RunLength length)
{
    for (; length > 0; --length) write_byte(output, CONTROL_A);
}
