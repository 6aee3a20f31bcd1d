// The masks of a vector's bytes, as every vector width gives them: one
// field of STRIDE bits for each byte, byte i's in bits i * STRIDE and up,
// in the order of the bytes, so that an addition carries from a byte to
// the next.  On x86 a field is one bit, a move of each byte's top bit
// (`movemask`), the two registers' moves joined where a chunk takes two.
// NEON has no such move; each byte of a compare keeps one bit of its own
// and pairwise additions sum them into a mask of one bit a byte too (a
// narrowing shift by four of each pair of bytes, `vshrn_n_u16`, gives a
// field of four bits a byte in fewer steps, but only 16 bytes fill the
// 64 bits).  Written bit 0 first:
//     bytes          00   FF   FF   00     a compare's result, byte 0 first
//     fields of 1    0    1    1    0
//     fields of 4    0000 1111 1111 0000
// A mask of places (`where`) holds the lowest bit of each field, so that
// a byte is one bit whatever the stride, and the lowest place is cleared
// with `bits & (bits - 1)` (`without_lowest`):
//     places of 4    0000 1000 1000 0000   bytes 1 and 2
// A row of whole fields (`widen`) is what an addition carries through: a
// place added to the first field of a row carries out of each whole field
// into the next, and lands on the first byte after the row:
//     row            1111 1111 0000        bytes 0 and 1
//     + place 0      1000
//     sum            0000 0000 1000        byte 2
// Where the fields of a chunk fill the mask, a place past the last byte
// does not exist (a shift by 64 is undefined), so each width's `bit(n)`
// and `below(bits, n)` take n up to the width itself, and its `first`
// gives the width for a mask with no place.  Every width here has fields
// of one bit and chunks of 32 bytes, which leave the mask room past them.
#pragma once

#include <cstdint>

using Mask = std::uint64_t;

// The lowest bit of the field of each of `width` bytes.
constexpr Mask places_of(unsigned width, unsigned stride)
{
    Mask places = 0;
    for (unsigned place = 0; place < width; ++place) places |= Mask{1} << place * stride;
    return places;
}

// `places` without its lowest place.
constexpr Mask without_lowest(Mask places) { return places & (places - 1); }

// A sum of two masks and whether it carried out of the last byte's field.
struct Carried {
    Mask sum;
    bool out;
};
