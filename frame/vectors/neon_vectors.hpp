// The vector path of aarch64: neon::Bytes, a chunk of 32 bytes in two
// registers of NEON (Advanced SIMD), which every aarch64 processor has,
// with the same operations as the x86 paths (vectors.hpp says what each
// does), so that the chunk's steps, its masks and their bit tricks are
// those of the x86 chunks too.  NEON has no move of each byte's top bit
// into a mask: each byte of a compare keeps the bit of its place in its
// register's half (1, 2, 4 ... 128), and three pairwise additions
// (`vpaddq_u8`) sum the bytes of each half into one byte of the mask, in
// the order of the bytes (masks.hpp).
#pragma once

#include "masks.hpp"

#include <arm_neon.h>

#include <bit>

namespace neon {

struct Bytes {
    static constexpr unsigned PART = 16;
    static constexpr unsigned WIDTH = 2 * PART;
    static constexpr unsigned STRIDE = 1;
    static constexpr Mask PLACES = places_of(WIDTH, STRIDE);
    static constexpr Mask MASK_PLACES = ~Mask{0};
    using Part = uint8x16_t;
    using Vector = uint8x16x2_t;

    static Part load_part(const char8_t* at) { return vld1q_u8(reinterpret_cast<const std::uint8_t*>(at)); }
    static void store_part(char8_t* at, Part bytes) { vst1q_u8(reinterpret_cast<std::uint8_t*>(at), bytes); }
    static Part part_of(Vector bytes, unsigned index) { return bytes.val[index]; }
    static Vector load(const char8_t* at) { return {{load_part(at), load_part(at + PART)}}; }
    static void store(char8_t* at, Vector bytes)
    {
        store_part(at, bytes.val[0]);
        store_part(at + PART, bytes.val[1]);
    }
    static Vector all(char8_t value)
    {
        const Part each = vdupq_n_u8(static_cast<std::uint8_t>(value));
        return {{each, each}};
    }
    static Vector equal(Vector bytes, Vector values)
    {
        return {{vceqq_u8(bytes.val[0], values.val[0]), vceqq_u8(bytes.val[1], values.val[1])}};
    }
    static Vector either(Vector one, Vector other)
    {
        return {{vorrq_u8(one.val[0], other.val[0]), vorrq_u8(one.val[1], other.val[1])}};
    }
    static bool none(Vector marks) { return vmaxvq_u8(vorrq_u8(marks.val[0], marks.val[1])) == 0; }
    // Each marked byte as the bit of its place among its half's eight
    // bytes, and the pairs of bytes summed three times over: the 32 bytes
    // become 16 sums of two, 8 of four and 4 of eight, each of the last a
    // byte of the mask, byte 0's bit lowest.
    static Mask where(Vector bytes, Vector values)
    {
        const Part bits = {1, 2, 4, 8, 16, 32, 64, 128, 1, 2, 4, 8, 16, 32, 64, 128};
        const Vector marks = equal(bytes, values);
        Part sums = vpaddq_u8(vandq_u8(marks.val[0], bits), vandq_u8(marks.val[1], bits));
        sums = vpaddq_u8(sums, sums);
        sums = vpaddq_u8(sums, sums);
        return vgetq_lane_u32(vreinterpretq_u32_u8(sums), 0);
    }
    static unsigned first(Mask places) { return static_cast<unsigned>(std::countr_zero(places)); }
    static unsigned last(Mask places) { return static_cast<unsigned>(63 - std::countl_zero(places)); }
    static unsigned count(Mask places) { return static_cast<unsigned>(std::popcount(places)); }
    static Mask below(Mask bits, unsigned end) { return bits & ((Mask{1} << end) - 1); }
    static Mask bit(unsigned place) { return Mask{1} << place; }
    static Mask widen(Mask places) { return places; }
    static Carried add(Mask row, Mask places)
    {
        const Mask sum = row + places;
        return {sum, (sum >> WIDTH) != 0};
    }
};

}  // namespace neon
