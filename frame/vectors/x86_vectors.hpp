// The two vector paths of x86-64, each a chunk of 32 bytes as the same
// small set of operations (vectors.hpp says what each does):
//   avx2::Bytes  one register of AVX2, with the bit instructions that came
//                with it (BMI1, BMI2, POPCNT), which the avx2 path requires;
//   sse2::Bytes  two registers of 16 bytes, with what every x86-64
//                processor has, and nothing else: no POPCNT, BMI or SSSE3.
// A field of a mask is one bit (masks.hpp).  Each width's functions carry
// its target (AVX2_TARGET), so that the compiler uses its instructions
// there and in the code compiled for it (vectors.hpp), and nowhere else.
#pragma once

#include "bound_checks.hpp"
#include "masks.hpp"

#include <immintrin.h>

#include <bit>

#define AVX2_TARGET __attribute__((target("avx2,bmi,bmi2,popcnt")))

namespace avx2 {

struct Bytes {
    static constexpr unsigned WIDTH = 32;
    static constexpr unsigned PART = WIDTH;
    static constexpr unsigned STRIDE = 1;
    static constexpr Mask PLACES = places_of(WIDTH, STRIDE);
    // Every bit of a mask is a place, those past the chunk too: the places
    // not in a mask of the chunk include bit WIDTH, where a search stops.
    static constexpr Mask MASK_PLACES = ~Mask{0};
    using Vector = __m256i;
    using Part = __m256i;

    AVX2_TARGET static Vector load(const char8_t* at)
    {
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
    }
    AVX2_TARGET static void store(char8_t* at, Vector bytes)
    {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), bytes);
    }
    AVX2_TARGET static Part load_part(const char8_t* at) { return load(at); }
    AVX2_TARGET static void store_part(char8_t* at, Part bytes) { store(at, bytes); }
    AVX2_TARGET static Part part_of(Vector bytes, unsigned) { return bytes; }
    AVX2_TARGET static Vector all(char8_t value) { return _mm256_set1_epi8(static_cast<char>(value)); }
    AVX2_TARGET static Vector equal(Vector bytes, Vector values) { return _mm256_cmpeq_epi8(bytes, values); }
    AVX2_TARGET static Vector either(Vector one, Vector other) { return _mm256_or_si256(one, other); }
    AVX2_TARGET static bool none(Vector marks) { return _mm256_testz_si256(marks, marks); }
    AVX2_TARGET static Mask where(Vector bytes, Vector values)
    {
        return static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, values)));
    }
    AVX2_TARGET static unsigned first(Mask places) { return static_cast<unsigned>(_tzcnt_u64(places)); }
    AVX2_TARGET static unsigned last(Mask places)
    {
        return static_cast<unsigned>(63 ^ __builtin_clzll(places));
    }
    AVX2_TARGET static unsigned count(Mask places) { return static_cast<unsigned>(_mm_popcnt_u64(places)); }
    AVX2_TARGET static Mask below(Mask bits, unsigned end) { return _bzhi_u64(bits, end); }
    AVX2_TARGET static Mask bit(unsigned place) { return Mask{1} << place; }
    AVX2_TARGET static Mask widen(Mask places) { return places; }
    AVX2_TARGET static Carried add(Mask row, Mask places)
    {
        const Mask sum = row + places;
        return {sum, (sum >> WIDTH) != 0};
    }
};

}  // namespace avx2

namespace sse2 {

// How many bits each byte value has.
struct BitsInByte {
    unsigned char of[256];
    constexpr BitsInByte() : of{}
    {
        for (unsigned value = 0; value < 256; ++value)
            of[value] = static_cast<unsigned char>(std::popcount(value));
    }
    constexpr unsigned operator[](Mask byte) const { return of[byte]; }
};
inline constexpr BitsInByte BITS_IN{};

// A chunk of 32 bytes in two registers of 16, so that the chunk's steps,
// its masks and their bit tricks are those of the AVX2 path: the moves of
// the two registers' top bits are joined into one mask of 32 places.
struct Bytes {
    static constexpr unsigned PART = 16;
    static constexpr unsigned WIDTH = 2 * PART;
    static constexpr unsigned STRIDE = 1;
    static constexpr Mask PLACES = places_of(WIDTH, STRIDE);
    static constexpr Mask MASK_PLACES = ~Mask{0};
    using Part = __m128i;
    struct Vector {
        Part low, high;
    };

    static Part load_part(const char8_t* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); }
    static void store_part(char8_t* at, Part bytes)
    {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(at), bytes);
    }
    static Part part_of(Vector bytes, unsigned index) { return index == 0 ? bytes.low : bytes.high; }
    static Vector load(const char8_t* at) { return {load_part(at), load_part(at + PART)}; }
    static void store(char8_t* at, Vector bytes)
    {
        store_part(at, bytes.low);
        store_part(at + PART, bytes.high);
    }
    static Vector all(char8_t value)
    {
        const __m128i each = _mm_set1_epi8(static_cast<char>(value));
        return {each, each};
    }
    static Vector equal(Vector bytes, Vector values)
    {
        return {_mm_cmpeq_epi8(bytes.low, values.low), _mm_cmpeq_epi8(bytes.high, values.high)};
    }
    static Vector either(Vector one, Vector other)
    {
        return {_mm_or_si128(one.low, other.low), _mm_or_si128(one.high, other.high)};
    }
    static bool none(Vector marks) { return _mm_movemask_epi8(_mm_or_si128(marks.low, marks.high)) == 0; }
    static Mask where(Vector bytes, Vector values)
    {
        const Vector marks = equal(bytes, values);
        const auto low = static_cast<std::uint32_t>(_mm_movemask_epi8(marks.low));
        const auto high = static_cast<std::uint32_t>(_mm_movemask_epi8(marks.high));
        return low | Mask{high} << PART;
    }
    // BSF, which every x86-64 has, written out: g++ gives its own count
    // (`__builtin_ctzll`) as an int, and widens it again with one more
    // instruction wherever a place is an offset.  BSF leaves nothing
    // defined for no bit, and the callers always have one: bit WIDTH at
    // the latest.
    static unsigned first(Mask places)
    {
        PRECONDITION_CHECK(places != 0);
        Mask place;
        asm("bsf %1, %0" : "=r"(place) : "r"(places) : "cc");
        if (place >= 64) __builtin_unreachable();
        return static_cast<unsigned>(place);
    }
    // BSR, as BSF in `first`.
    static unsigned last(Mask places)
    {
        PRECONDITION_CHECK(places != 0);
        Mask place;
        asm("bsr %1, %0" : "=r"(place) : "r"(places) : "cc");
        if (place >= 64) __builtin_unreachable();
        return static_cast<unsigned>(place);
    }
    // Without POPCNT, the compiler's own count is a call into its runtime
    // library.  Most masks the scan counts are one row of places from
    // place 0 (the control-A bytes of a run after a chunk's text, or
    // none), whose count is where the row ends; the others are counted a
    // byte at a time from a table.
    static unsigned count(Mask places)
    {
        PRECONDITION_CHECK(places <= PLACES);
        if ((places & (places + 1)) == 0) return first(places + 1);
        return BITS_IN[places & 0xFF] + BITS_IN[places >> 8 & 0xFF] + BITS_IN[places >> 16 & 0xFF] +
               BITS_IN[places >> 24];
    }
    static Mask below(Mask bits, unsigned end) { return bits & ((Mask{1} << end) - 1); }
    static Mask bit(unsigned place) { return Mask{1} << place; }
    static Mask widen(Mask places) { return places; }
    static Carried add(Mask row, Mask places)
    {
        const Mask sum = row + places;
        return {sum, (sum >> WIDTH) != 0};
    }
};

}  // namespace sse2
