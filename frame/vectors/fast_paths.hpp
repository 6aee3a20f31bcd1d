// The processor's fast paths: the one place that asks what the processor
// can do.  Each path carries out the DOS text translation and the filters'
// scans, and all of them give the same bytes:
//   avx2      32 bytes at a time, with the bit instructions that came with
//             AVX2 (BMI1, BMI2, POPCNT): the text translation in bulk, and
//             the vector scan that moves whole chunks of mail and runs;
//   sse2      16 bytes at a time: the text translation in bulk; the filters
//             take the portable scan;
//   portable  a span at a time with memchr and memcpy: every host, the DOS
//             build, and any processor without the vectors.
// What the processor has is detected once.  A stream takes the path it is
// opened with (`open_stream`): the best one, unless a test asks for
// another, so that one set of tests runs through every path a processor
// has.
#pragma once

#include <cstdint>

// Whether the x86-64 vector code is compiled at all: GCC and clang on
// x86-64.  Elsewhere, the DOS build among them, only the portable path is.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define FAST_PATHS_X86 1
#else
#define FAST_PATHS_X86 0
#endif
#define FAST_PATHS_NEON 0

enum class FastPath : std::uint8_t { portable, sse2, avx2 };

inline constexpr FastPath EVERY_FAST_PATH[] = {FastPath::avx2, FastPath::sse2, FastPath::portable};

// Whether this processor can take `path`; the portable one always.
bool can_take(FastPath path);

// The best path this processor has.
FastPath best_fast_path();

// "avx2", "sse2" or "portable".
const char* name_of(FastPath path);
