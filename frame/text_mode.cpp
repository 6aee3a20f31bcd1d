// The DOS text translation in bulk: the CRs dropped from a load, in place,
// and each LF of a write stored as CR LF, for the streams' own paths
// (`read_byte`, `write_span`) and the filters' portable scan; the vector
// scan translates on its way from block to block (span_scan.hpp).
//
// Where the processor can shuffle bytes (SSSE3, checked at run time; every
// x86-64 processor of the last fifteen years has it), both go sixteen
// bytes at a time, with no branch on where the CRs or LFs stand, and a
// group of sixteen without one is moved as it is; with AVX2, the CRs are
// looked for thirty-two at a time.  A line at a time, the
// processor mispredicts about one branch a line, and the translation took
// twice as long.  Other processors, and the DOS build, use the portable
// twins.

#include "span_scan.hpp"
#include "stream_internal.hpp"

#include <array>
#include <bit>
#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define TEXT_BY_SHUFFLE 1
#include <immintrin.h>
#else
#define TEXT_BY_SHUFFLE 0
#endif

namespace {

#if TEXT_BY_SHUFFLE

bool can_shuffle()
{
    static const bool supported = __builtin_cpu_supports("ssse3");
    return supported;
}

bool has_avx2()
{
    static const bool supported = __builtin_cpu_supports("avx2");
    return supported;
}

// For each pattern of CRs among 8 bytes (a bit per byte), the places of the
// other bytes in order, then 0x80, which a shuffle turns into a zero byte;
// `offset` 8 gives the places in the upper half of 16 bytes.
using Places = std::array<std::array<std::uint8_t, 8>, 256>;
constexpr Places places_of_kept_bytes(unsigned offset)
{
    Places places{};
    for (unsigned pattern = 0; pattern < 256; ++pattern) {
        unsigned n = 0;
        for (unsigned i = 0; i < 8; ++i)
            if (!(pattern >> i & 1)) places[pattern][n++] = static_cast<std::uint8_t>(i + offset);
        for (; n < 8; ++n) places[pattern][n] = 0x80;
    }
    return places;
}
constexpr Places LOWER_PLACES = places_of_kept_bytes(0);
constexpr Places UPPER_PLACES = places_of_kept_bytes(8);

// A shuffle that spreads bytes so that each LF becomes CR LF: for the
// first `inputs` bytes, with an LF where `lfs` has a bit, where each goes
// among 16 (0x80, which a shuffle turns into a zero byte, for the gaps),
// and the CRs to lay into the gaps.  Bytes that do not fit in 16 are left
// out.
struct Spread {
    std::array<std::uint8_t, 16> places{};
    std::array<std::uint8_t, 16> crs{};
};
constexpr Spread spread_of(unsigned lfs, unsigned inputs)
{
    Spread row;
    row.places.fill(0x80);
    unsigned n = 0;
    for (unsigned i = 0; i < inputs && n < 16; ++i) {
        if (lfs >> i & 1) row.crs[n++] = CR;
        if (n < 16) row.places[n++] = static_cast<std::uint8_t>(i);
    }
    return row;
}

// For each pattern of LFs among 8 bytes.
constexpr std::array<Spread, 256> spreads_of_eight()
{
    std::array<Spread, 256> table{};
    for (unsigned pattern = 0; pattern < 256; ++pattern) table[pattern] = spread_of(pattern, 8);
    return table;
}
constexpr std::array<Spread, 256> EXPANSION = spreads_of_eight();

// For an LF at each place of 16 bytes alone: the first 16 bytes of the 17
// they become.
constexpr std::array<Spread, 16> spreads_of_one_lf()
{
    std::array<Spread, 16> table{};
    for (unsigned lf = 0; lf < 16; ++lf) table[lf] = spread_of(1u << lf, 16);
    return table;
}
constexpr std::array<Spread, 16> ONE_LF = spreads_of_one_lf();

constexpr std::array<std::uint8_t, 256> bit_counts()
{
    std::array<std::uint8_t, 256> counts{};
    for (unsigned pattern = 0; pattern < 256; ++pattern)
        counts[pattern] = static_cast<std::uint8_t>(std::popcount(pattern));
    return counts;
}
constexpr std::array<std::uint8_t, 256> BIT_COUNTS = bit_counts();

// For a CR at each place of 16 bytes alone, the places of the other 15.
constexpr std::array<std::array<std::uint8_t, 16>, 16> places_around_one_cr()
{
    std::array<std::array<std::uint8_t, 16>, 16> places{};
    for (unsigned cr = 0; cr < 16; ++cr) {
        unsigned n = 0;
        for (unsigned i = 0; i < 16; ++i)
            if (i != cr) places[cr][n++] = static_cast<std::uint8_t>(i);
        places[cr][15] = 0x80;
    }
    return places;
}
constexpr auto ONE_CR_PLACES = places_around_one_cr();

__m128i load_places(const std::array<std::uint8_t, 8>& places)
{
    return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(places.data()));
}

// Packs the sixteen `bytes`, whose CRs are the bits of `pattern`, at
// `next` and gives where the next ones go.  Sixteen without a CR are stored
// as they are; one CR, as where every line ends in CR LF, takes one
// shuffle; more take one for each half.  The stores reach at most sixteen
// bytes past `next`.
__attribute__((target("ssse3"))) inline char8_t* pack_sixteen(char8_t* next, __m128i bytes, unsigned pattern)
{
    if (!pattern) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(next), bytes);
        return next + 16;
    }
    if (!(pattern & (pattern - 1))) {
        const auto& places = ONE_CR_PLACES[static_cast<unsigned>(__builtin_ctz(pattern))];
        __m128i order = _mm_loadu_si128(reinterpret_cast<const __m128i*>(places.data()));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(next), _mm_shuffle_epi8(bytes, order));
        return next + 15;
    }
    unsigned lower = pattern & 0xFF, upper = pattern >> 8;
    __m128i order = _mm_unpacklo_epi64(load_places(LOWER_PLACES[lower]), load_places(UPPER_PLACES[upper]));
    __m128i kept = _mm_shuffle_epi8(bytes, order);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(next), kept);
    next += 8 - BIT_COUNTS[lower];
    _mm_storel_epi64(reinterpret_cast<__m128i*>(next), _mm_unpackhi_epi64(kept, kept));
    return next + 8 - BIT_COUNTS[upper];
}

// Sixteen bytes at a time.  The stores never run ahead of the loads, so
// the bytes can be packed where they stand.
__attribute__((target("ssse3"))) std::size_t drop_crs_by_shuffle(char8_t* data, std::size_t count)
{
    const __m128i crs = _mm_set1_epi8(static_cast<char>(CR));
    const char8_t* raw = data;
    const char8_t* end = data + count;
    char8_t* next = data;
    for (; end - raw >= 16; raw += 16) {
        __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(raw));
        next =
            pack_sixteen(next, bytes, static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, crs))));
    }
    std::size_t rest = static_cast<std::size_t>(end - raw);
    if (rest > 0) std::memmove(next, raw, rest);
    return static_cast<std::size_t>(next - data) + drop_crs_portable(next, rest);
}

// Thirty-two bytes at a time where the processor has AVX2: thirty-two
// without a CR in one store, else each half as above.
__attribute__((target("avx2"))) std::size_t drop_crs_by_avx2(char8_t* data, std::size_t count)
{
    const __m256i crs = _mm256_set1_epi8(static_cast<char>(CR));
    const char8_t* raw = data;
    const char8_t* end = data + count;
    char8_t* next = data;
    for (; end - raw >= 32; raw += 32) {
        __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(raw));
        auto pattern = static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, crs)));
        if (!pattern) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(next), bytes);
            next += 32;
            continue;
        }
        next = pack_sixteen(next, _mm256_castsi256_si128(bytes), pattern & 0xFFFF);
        next = pack_sixteen(next, _mm256_extracti128_si256(bytes, 1), pattern >> 16);
    }
    std::size_t rest = static_cast<std::size_t>(end - raw);
    if (rest > 0) std::memmove(next, raw, rest);
    return static_cast<std::size_t>(next - data) + drop_crs_by_shuffle(next, rest);
}

// Eight bytes into sixteen: one shuffle spreads them out, and the CRs are
// laid into the gaps before the LFs.
__attribute__((target("ssse3"))) char8_t* spread(char8_t* out, __m128i bytes, unsigned pattern)
{
    __m128i places = _mm_loadu_si128(reinterpret_cast<const __m128i*>(EXPANSION[pattern].places.data()));
    __m128i crs = _mm_loadu_si128(reinterpret_cast<const __m128i*>(EXPANSION[pattern].crs.data()));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_or_si128(_mm_shuffle_epi8(bytes, places), crs));
    return out + 8 + BIT_COUNTS[pattern];
}

// Sixteen bytes at a time, a half at a time; sixteen without an LF are
// stored as they are.
__attribute__((target("ssse3"))) char8_t* add_crs_by_shuffle(char8_t* out, const char8_t* out_end,
                                                             const char8_t*& data, const char8_t* end)
{
    const __m128i lfs = _mm_set1_epi8(static_cast<char>(LF));
    const char8_t* next = data;
    for (; end - next >= 16 && out_end - out >= 32; next += 16) {
        __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(next));
        auto pattern = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, lfs)));
        if (!pattern) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), bytes);
            out += 16;
            continue;
        }
        // One LF, as in most groups of short lines: one shuffle, and the
        // last byte after it.
        if (!(pattern & (pattern - 1))) {
            auto lf = static_cast<unsigned>(__builtin_ctz(pattern));
            __m128i places = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ONE_LF[lf].places.data()));
            __m128i crs = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ONE_LF[lf].crs.data()));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                             _mm_or_si128(_mm_shuffle_epi8(bytes, places), crs));
            out[16] = next[15];
            out += 17;
            continue;
        }
        out = spread(out, bytes, pattern & 0xFF);
        out = spread(out, _mm_srli_si128(bytes, 8), pattern >> 8);
    }
    data = next;
    return out;
}

#endif

}  // namespace

// The text between two CRs is moved in one piece: a Waffle file has a CR on
// every line, so the pieces are lines.
std::size_t drop_crs_portable(char8_t* data, std::size_t count)
{
    const char8_t* raw = data;
    const char8_t* end = data + count;
    char8_t* next = data;
    while (raw != end) {
        const auto* cr =
            static_cast<const char8_t*>(std::memchr(raw, CR, static_cast<std::size_t>(end - raw)));
        std::size_t piece = static_cast<std::size_t>((cr ? cr : end) - raw);
        if (next != raw) std::memmove(next, raw, piece);
        next += piece;
        raw += piece + (cr ? 1 : 0);
    }
    return static_cast<std::size_t>(next - data);
}

std::size_t drop_crs(char8_t* data, std::size_t count)
{
#if TEXT_BY_SHUFFLE
    if (has_avx2()) return drop_crs_by_avx2(data, count);
    if (can_shuffle()) return drop_crs_by_shuffle(data, count);
#endif
    return drop_crs_portable(data, count);
}

char8_t* add_crs_in_bulk(char8_t* out, const char8_t* out_end, const char8_t*& data, const char8_t* end)
{
#if TEXT_BY_SHUFFLE
    if (can_shuffle()) return add_crs_by_shuffle(out, out_end, data, end);
#else
    (void)out_end;
    (void)data;
    (void)end;
#endif
    return out;
}

// The filters' vector scan needs AVX2 and the bit instructions that came
// with it, checked once as the shuffles above are.
bool vectors_available()
{
#if TEXT_BY_SHUFFLE
    static const bool supported = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
                                  __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("popcnt");
    return supported && !portable_scans_only;
#else
    return false;
#endif
}
