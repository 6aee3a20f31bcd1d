// The two vector widths of the x86-64 fast paths, each as the same small
// set of operations, so that the DOS text rule over a chunk of bytes is
// written once (text_by_vectors.inl) and compiled for each width:
//   avx2::Bytes  32 bytes, with the bit instructions that came with AVX2;
//   sse2::Bytes  16 bytes, which every x86-64 processor has.
// A width's functions carry its target (VECTOR_TARGET), so that the
// compiler may use its instructions there and nowhere else; that is why
// the shared code is included once per width rather than written as a
// template over the width, whose functions would all take one target.
// Highway builds its code for each target the same way.
//
// A chunk's bytes that are one value are its bits: bit i is byte i.
#pragma once

#include "bound_checks.hpp"
#include "fast_paths.hpp"

#if FAST_PATHS_X86

#include <immintrin.h>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "mailbox_bytes.hpp"

#define AVX2_TARGET __attribute__((target("avx2,bmi,bmi2,popcnt")))

namespace avx2 {

#define VECTOR_TARGET AVX2_TARGET

struct Bytes {
    static constexpr unsigned WIDTH = 32;
    using Vector = __m256i;

    VECTOR_TARGET static Vector load(const char8_t* at)
    {
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
    }
    VECTOR_TARGET static void store(char8_t* at, Vector bytes)
    {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), bytes);
    }
    VECTOR_TARGET static Vector all(char8_t value) { return _mm256_set1_epi8(static_cast<char>(value)); }
    // A bit for each byte of `bytes` that is the byte of `values`.
    VECTOR_TARGET static std::uint64_t where(Vector bytes, Vector values)
    {
        return static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, values)));
    }
    VECTOR_TARGET static Vector equal(Vector bytes, Vector values)
    {
        return _mm256_cmpeq_epi8(bytes, values);
    }
    VECTOR_TARGET static Vector either(Vector one, Vector other) { return _mm256_or_si256(one, other); }
    VECTOR_TARGET static bool none(Vector marks) { return _mm256_testz_si256(marks, marks); }
    // The place of the lowest bit; 64 for none.
    VECTOR_TARGET static unsigned first(std::uint64_t bits)
    {
        return static_cast<unsigned>(_tzcnt_u64(bits));
    }
    VECTOR_TARGET static unsigned count(std::uint64_t bits)
    {
        return static_cast<unsigned>(_mm_popcnt_u64(bits));
    }
    // The bits of `bits` below bit `end`.
    VECTOR_TARGET static std::uint64_t below(std::uint64_t bits, unsigned end)
    {
        return _bzhi_u64(bits, end);
    }
};

#include "text_by_vectors.inl"

#undef VECTOR_TARGET

}  // namespace avx2

namespace sse2 {

#define VECTOR_TARGET

struct Bytes {
    static constexpr unsigned WIDTH = 16;
    using Vector = __m128i;

    static Vector load(const char8_t* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); }
    static void store(char8_t* at, Vector bytes) { _mm_storeu_si128(reinterpret_cast<__m128i*>(at), bytes); }
    static Vector all(char8_t value) { return _mm_set1_epi8(static_cast<char>(value)); }
    static std::uint64_t where(Vector bytes, Vector values)
    {
        return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, values)));
    }
    static Vector equal(Vector bytes, Vector values) { return _mm_cmpeq_epi8(bytes, values); }
    static Vector either(Vector one, Vector other) { return _mm_or_si128(one, other); }
    static bool none(Vector marks) { return _mm_movemask_epi8(marks) == 0; }
    static unsigned first(std::uint64_t bits)
    {
        return bits ? static_cast<unsigned>(__builtin_ctzll(bits)) : 64;
    }
    static unsigned count(std::uint64_t bits) { return static_cast<unsigned>(__builtin_popcountll(bits)); }
    static std::uint64_t below(std::uint64_t bits, unsigned end)
    {
        return end >= 64 ? bits : bits & ((std::uint64_t{1} << end) - 1);
    }
};

#include "text_by_vectors.inl"

#undef VECTOR_TARGET

}  // namespace sse2

#endif
