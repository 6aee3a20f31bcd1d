// The vector widths of the fast paths, each the same small set of
// operations, `Bytes` in the width's own namespace:
//   WIDTH, STRIDE        the bytes of a vector, a chunk, the bits of a
//                        byte's field in a mask (masks.hpp);
//   PART, Part           the bytes of one register of the vector, and its
//                        type: WIDTH where the vector is one register;
//   PLACES               the places of a chunk's WIDTH bytes;
//   MASK_PLACES          the places a mask has room for, past the chunk too
//                        where the stride leaves room;
//   load(at), store(at, bytes)
//                        WIDTH bytes at any address;
//   load_part, store_part, part_of(bytes, index)
//                        PART bytes at any address, and the register of
//                        the vector that holds the bytes from index * PART;
//   all(value)           every byte `value`;
//   equal, either, none  the bytes that equal, either of two marks, no
//                        byte marked;
//   where(bytes, values) the places of the bytes that equal those of
//                        `values`;
//   first(places)        the lowest place: of a mask with none, the width
//                        where the chunk fills the mask, else undefined;
//   last(places)         the highest place, of a mask with one;
//   count(places)        how many places;
//   below(bits, end)     the fields of the places below `end`, up to WIDTH;
//   bit(place)           the bit of `place`, up to WIDTH: none for WIDTH
//                        where the chunk fills the mask;
//   widen(places)        each place's whole field, for a row to carry
//                        through;
//   add(row, places)     their sum, and whether it carried out of the
//                        chunk's last field.
// The code over them, the DOS text rule (text_by_vectors.hpp) and the
// filters' scan (scan/vector_scans.hpp), is written once and included in
// each width's namespace, every function with the width's target
// (VECTOR_TARGET): a vector type cannot pass through a function compiled
// without it, so the code cannot be one template over the widths, and
// that is how Highway builds its code for each target too.
#pragma once

#include "bound_checks.hpp"
#include "fast_paths.hpp"
#include "masks.hpp"

#if FAST_PATHS_X86
#include "x86_vectors.hpp"
#endif
#if FAST_PATHS_NEON
#include "neon_vectors.hpp"
#endif

#if FAST_PATHS_X86 || FAST_PATHS_NEON

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>

#include "mailbox_bytes.hpp"

#endif

#if FAST_PATHS_X86

namespace avx2 {
#define VECTOR_TARGET AVX2_TARGET
#include "text_by_vectors.hpp"
#undef VECTOR_TARGET
}  // namespace avx2

namespace sse2 {
#define VECTOR_TARGET
#include "text_by_vectors.hpp"
#undef VECTOR_TARGET
}  // namespace sse2

#endif

#if FAST_PATHS_NEON

namespace neon {
#define VECTOR_TARGET
#include "text_by_vectors.hpp"
#undef VECTOR_TARGET
}  // namespace neon

#endif
