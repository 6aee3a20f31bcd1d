// The vector scans: the filters' steps over whole chunks of the input
// (vector_scan.hpp, chunk.hpp), written once over the vector widths'
// operations (vectors/vectors.hpp) and compiled for each width this
// processor family has, in its namespace: `avx2::scan_by_vectors`,
// `sse2::scan_by_vectors`, `neon::scan_by_vectors`.
//
// Each is compiled for the pair of modes of the program with its run
// policy, the only pairs the programs convert in:
//   tolvane  Elm in binary mode into Waffle in text mode, the line ends
//            after a run dropped;
//   merisk   Waffle in text mode into Elm in binary mode, a line end added
//            after a run.
// Every other pair, which only the tests use, takes the portable scan,
// which gives the same bytes.
//
// chunk.hpp, text_chunks.hpp and vector_scan.hpp are included here once
// for each width, inside its namespace, and so have no include guard; as
// vectors.hpp does with text_by_vectors.hpp.
#pragma once

#include "delimiter_run.hpp"
#include "output_room.hpp"
#include "stream_internal.hpp"
#include "vectors/vectors.hpp"

#include <algorithm>
#include <cstddef>
#include <cstring>

// Whether the vector scan for the run policy `after` reads text: the
// Waffle form, into an Elm output in binary mode.
constexpr bool vector_scan_reads_text(AfterRun after) { return after == AfterRun::line_end_added; }

namespace scan_margins {

// The most bytes the steps over one chunk of `chunk` bytes may store
// beyond where they start, not counting what a store reaches past its
// end, between two looks at the room, in the pair of modes of the run
// policy `after`: a run held from the chunks before and written in this
// one, of up to a chunk (a longer one is written a chunk at a time, with a
// look at the room after each), and the chunk's own bytes, t of text and
// r of runs (t + r = chunk; a CR of text reading is neither, and stores
// nothing):
//   - tolvane's, into text with the line ends after a run dropped: each
//     byte of a run, each byte of text, with a CR before it where it is an
//     LF; a run held from before is written only at a byte of text that is
//     not an LF, so one byte at least has no CR: at most 2 * chunk - 1,
//     every byte text;
//   - merisk's, into binary with a line end after each run: each byte, and
//     a line end for each run that ends in the chunk; a run ends at a byte
//     of text, and only the first can begin before the chunk, so there are
//     at most min(t, r + 1), which is largest, chunk / 2 for a chunk of an
//     even width, where t is half the chunk.
constexpr std::size_t most_stored_for_a_chunk(std::size_t chunk, AfterRun after)
{
    const std::size_t held_run = chunk;
    if (after == AfterRun::line_ends_dropped) return held_run + 2 * chunk - 1;
    return held_run + chunk + chunk / 2;
}

}  // namespace scan_margins

#if FAST_PATHS_X86

namespace avx2 {
#define VECTOR_TARGET AVX2_TARGET
#include "chunk.hpp"
#include "text_chunks.hpp"
#include "vector_scan.hpp"
#undef VECTOR_TARGET
}  // namespace avx2

namespace sse2 {
#define VECTOR_TARGET
#include "chunk.hpp"
#include "text_chunks.hpp"
#include "vector_scan.hpp"
#undef VECTOR_TARGET
}  // namespace sse2

#endif

#if FAST_PATHS_NEON

namespace neon {
#define VECTOR_TARGET
#include "chunk.hpp"
#include "text_chunks.hpp"
#include "vector_scan.hpp"
#undef VECTOR_TARGET
}  // namespace neon

#endif
