// The vector width of aarch64: neon::Bytes, 16 bytes of NEON (Advanced
// SIMD), which every aarch64 processor has, with the same operations as
// the x86 widths (vectors.hpp says what each does).  NEON has no move of
// each byte's top bit into a mask; a narrowing shift by four of each pair
// of bytes gives each byte a field of four bits instead (masks.hpp), so
// that the 16 bytes of a chunk fill the mask's 64 bits.
#pragma once

#include "masks.hpp"

#include <arm_neon.h>

#include <bit>

namespace neon {

struct Bytes {
    static constexpr unsigned WIDTH = 16;
    static constexpr unsigned STRIDE = 4;
    static constexpr Mask PLACES = places_of(WIDTH, STRIDE);
    // The chunk fills the mask: there is no place past it.
    static constexpr Mask MASK_PLACES = PLACES;
    using Vector = uint8x16_t;

    static Vector load(const char8_t* at) { return vld1q_u8(reinterpret_cast<const std::uint8_t*>(at)); }
    static void store(char8_t* at, Vector bytes) { vst1q_u8(reinterpret_cast<std::uint8_t*>(at), bytes); }
    static Vector all(char8_t value) { return vdupq_n_u8(static_cast<std::uint8_t>(value)); }
    static Vector equal(Vector bytes, Vector values) { return vceqq_u8(bytes, values); }
    static Vector either(Vector one, Vector other) { return vorrq_u8(one, other); }
    static bool none(Vector marks) { return vmaxvq_u8(marks) == 0; }
    // Each pair of bytes as 16 bits, shifted right by four and narrowed to
    // its low 8: the top half of the first byte and the bottom half of the
    // second, each byte's field of four bits.
    static Mask where(Vector bytes, Vector values)
    {
        const uint8x8_t fields = vshrn_n_u16(vreinterpretq_u16_u8(vceqq_u8(bytes, values)), 4);
        return vget_lane_u64(vreinterpret_u64_u8(fields), 0) & PLACES;
    }
    // A count of trailing zeros over the fields: 64 for none, the width.
    static unsigned first(Mask places) { return static_cast<unsigned>(std::countr_zero(places)) / STRIDE; }
    static unsigned count(Mask places) { return static_cast<unsigned>(std::popcount(places)); }
    // A shift by `end * STRIDE` is one by 64 at the width, made as two.
    static Mask below(Mask bits, unsigned end) { return bits & ~(~Mask{0} << 2 * end << 2 * end); }
    static Mask bit(unsigned place) { return Mask{1} << 2 * place << 2 * place; }
    static Mask widen(Mask places) { return places * 0xF; }
    static Carried add(Mask row, Mask places)
    {
        Mask sum;
        const bool out = __builtin_add_overflow(row, places, &sum);
        return {sum, out};
    }
};

}  // namespace neon
