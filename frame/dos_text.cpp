// The DOS text translation in bulk: where the read window of a text stream
// ends (the next CR or 0x1A), and each LF of a write stored as CR LF.
//
// The search compares sixteen bytes at a time with SSE2, which every
// x86-64 processor has.  Where the processor can shuffle bytes (SSSE3,
// checked at run time; every x86-64 processor of the last fifteen years
// has it), the LFs become CR LF sixteen bytes at a time, with no branch on
// where they stand.  A line at a time, the processor mispredicts about one
// branch a line, and the translation took twice as long.  Other hosts use
// the portable twins.

#include "stream_internal.hpp"

#include <array>
#include <bit>
#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define TEXT_BY_VECTOR 1
#include <emmintrin.h>
#include <tmmintrin.h>
#else
#define TEXT_BY_VECTOR 0
#endif

namespace {

#if TEXT_BY_VECTOR

bool can_shuffle()
{
    static const bool supported = __builtin_cpu_supports("ssse3");
    return supported;
}

// For each pattern of LFs among 8 bytes, where each byte goes when every LF
// becomes CR LF (0x80 for the CRs, which come from `CRS_OF_PATTERN`).
struct Expansion {
    std::array<std::array<std::uint8_t, 16>, 256> places{};
    std::array<std::array<std::uint8_t, 16>, 256> crs{};
};
constexpr Expansion expansion()
{
    Expansion table;
    for (unsigned pattern = 0; pattern < 256; ++pattern) {
        unsigned n = 0;
        for (unsigned i = 0; i < 8; ++i) {
            if (pattern >> i & 1) {
                table.places[pattern][n] = 0x80;
                table.crs[pattern][n++] = CR;
            }
            table.places[pattern][n++] = static_cast<std::uint8_t>(i);
        }
        for (; n < 16; ++n) table.places[pattern][n] = 0x80;
    }
    return table;
}
constexpr Expansion EXPANSION = expansion();

constexpr std::array<std::uint8_t, 256> bit_counts()
{
    std::array<std::uint8_t, 256> counts{};
    for (unsigned pattern = 0; pattern < 256; ++pattern)
        counts[pattern] = static_cast<std::uint8_t>(std::popcount(pattern));
    return counts;
}
constexpr std::array<std::uint8_t, 256> BIT_COUNTS = bit_counts();

// The first CR or 0x1A, sixteen bytes at a time.
const char8_t* find_text_stop_by_vector(const char8_t* data, const char8_t* end)
{
    const __m128i crs = _mm_set1_epi8(static_cast<char>(CR));
    const __m128i ends = _mm_set1_epi8(static_cast<char>(CTRL_Z));
    for (; end - data >= 16; data += 16) {
        __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data));
        auto found = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, crs), _mm_cmpeq_epi8(bytes, ends))));
        if (found) return data + __builtin_ctz(found);
    }
    return find_text_stop_portable(data, end);
}

// Eight bytes into sixteen: one shuffle spreads them out, and the CRs are
// laid into the gaps before the LFs.
__attribute__((target("ssse3"))) char8_t* spread(char8_t* out, __m128i bytes, unsigned pattern)
{
    __m128i places = _mm_loadu_si128(reinterpret_cast<const __m128i*>(EXPANSION.places[pattern].data()));
    __m128i crs = _mm_loadu_si128(reinterpret_cast<const __m128i*>(EXPANSION.crs[pattern].data()));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_or_si128(_mm_shuffle_epi8(bytes, places), crs));
    return out + 8 + BIT_COUNTS[pattern];
}

// Sixteen bytes at a time, a half at a time.
__attribute__((target("ssse3"))) char8_t* add_crs_by_shuffle(char8_t* out, const char8_t* out_end,
                                                             const char8_t*& data, const char8_t* end)
{
    const __m128i lfs = _mm_set1_epi8(static_cast<char>(LF));
    const char8_t* next = data;
    for (; end - next >= 16 && out_end - out >= 32; next += 16) {
        __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(next));
        auto pattern = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, lfs)));
        out = spread(out, bytes, pattern & 0xFF);
        out = spread(out, _mm_srli_si128(bytes, 8), pattern >> 8);
    }
    data = next;
    return out;
}

#endif

}  // namespace

const char8_t* find_text_stop_portable(const char8_t* data, const char8_t* end)
{
    while (data != end && *data != CR && *data != CTRL_Z) ++data;
    return data;
}

const char8_t* find_text_stop(const char8_t* data, const char8_t* end)
{
#if TEXT_BY_VECTOR
    return find_text_stop_by_vector(data, end);
#else
    return find_text_stop_portable(data, end);
#endif
}

char8_t* add_crs_in_bulk(char8_t* out, const char8_t* out_end, const char8_t*& data, const char8_t* end)
{
#if TEXT_BY_VECTOR
    if (can_shuffle()) return add_crs_by_shuffle(out, out_end, data, end);
#else
    (void)out_end;
    (void)data;
    (void)end;
#endif
    return out;
}
