// The processor's fast paths: the one place that asks what the processor
// can do.  Each path carries out the DOS text translation and the filters'
// scans, and all of them give the same bytes:
//   avx2      32 bytes at a time, with the bit instructions that came with
//             AVX2 (BMI1, BMI2, POPCNT);
//   sse2      32 bytes at a time in two registers of 16, with what every
//             x86-64 processor has;
//   neon      32 bytes at a time in two registers of 16, with what every
//             aarch64 processor has;
//   portable  a span at a time with memchr and memcpy: every host, the DOS
//             build, and any other processor.
// Each vector path translates the text in bulk and takes the vector scan,
// which moves whole chunks of mail and runs.  What the processor has is
// detected once.  A stream takes the path it is opened with
// (`open_stream`): the best one, unless a test asks for another, so that
// one set of tests runs through every path a processor has.
#pragma once

#include <cstdint>

// Whether the vector code of a processor family is compiled at all: GCC
// and clang on x86-64, and on little-endian aarch64.  Elsewhere, the DOS
// build among them, only the portable path is.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define FAST_PATHS_X86 1
#else
#define FAST_PATHS_X86 0
#endif
#if defined(__aarch64__) && defined(__ARM_NEON) && (defined(__GNUC__) || defined(__clang__)) && \
    __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
#define FAST_PATHS_NEON 1
#else
#define FAST_PATHS_NEON 0
#endif

enum class FastPath : std::uint8_t { portable, sse2, avx2, neon };

inline constexpr FastPath EVERY_FAST_PATH[] = {FastPath::avx2, FastPath::sse2, FastPath::neon,
                                               FastPath::portable};

// What a processor has that the paths need.
struct Features {
    bool sse2 = false;
    bool avx2 = false;
    bool bmi1 = false;
    bool bmi2 = false;
    bool popcnt = false;
    bool neon = false;
};

// Whether a processor with `features` can take `path`: avx2 needs AVX2
// with BMI1, BMI2 and POPCNT, sse2 SSE2, neon NEON; the portable one
// nothing.
bool can_take(const Features& features, FastPath path);

// The best path a processor with `features` takes: avx2, else sse2 or
// neon, else the portable one.
FastPath best_fast_path_for(const Features& features);

// What this processor has, asked once, of what this build has code for.
const Features& this_processor();

// The same for this processor.
bool can_take(FastPath path);
FastPath best_fast_path();

// "avx2", "sse2", "neon" or "portable".
const char* name_of(FastPath path);
