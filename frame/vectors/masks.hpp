// The masks of a vector's bytes, as every vector width gives them: one
// field of STRIDE bits for each byte, byte i's in bits i * STRIDE and up.
// On x86 a field is one bit, a move of each byte's top bit (`movemask`);
// NEON has no such move, and a narrowing shift by four of each pair of
// bytes (`vshrn_n_u16`) gives each byte a field of four bits, so that 16
// bytes fill all 64.  Written bit 0 first:
//     bytes          00   FF   FF   00     a compare's result, byte 0 first
//     x86 fields     0    1    1    0
//     NEON fields    0000 1111 1111 0000
// A mask of places (`where`) holds the lowest bit of each field, so that
// a byte is one bit whatever the stride, and the lowest place is cleared
// with `bits & (bits - 1)`:
//     NEON places    0000 1000 1000 0000   bytes 1 and 2
// A row of whole fields (`widen`) is what an addition carries through: a
// place added to the first field of a row carries out of each whole field
// into the next, and lands on the first byte after the row:
//     row            1111 1111 0000        bytes 0 and 1
//     + place 0      1000
//     sum            0000 0000 1000        byte 2
// With four bits a byte, a place past the last byte may not exist (a
// chunk of 16 bytes has no bit 64, and a shift by 64 is undefined), so each
// width's `bit(n)` and `below(bits, n)` take n up to the width itself, and
// its `first` gives the width for a mask with no place where that fills
// the mask.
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

// A sum of two masks and whether it carried out of the last byte's field.
struct Carried {
    Mask sum;
    bool out;
};
