// The DOS text rule in bulk, for the streams: text reading drops every CR
// (0x0D), wherever it stands; text writing stores each LF (0x0A) as CR LF.
// (A text load also ends before its first 0x1A; the stream cuts it there
// before it drops the CRs.)  Each fast path has its own way of doing it
// (vectors/fast_paths.hpp), all giving the same bytes: the vector widths a
// chunk at a time (vectors/text_by_vectors.hpp, which the vector scan uses
// too), and the portable twin a span at a time, with memchr between the
// bytes that matter.
//
// The stream's slow paths move a span of text from one block to the
// other up to a stop byte (`add_crs_until`, `drop_crs_into`): every host
// finds the stop first and translates the span after, with the path's
// primitives (text_spans.cpp), but the DOS build has its own
// (dos/text_spans_dos.cpp), which finds the stop, the translation's bytes
// and the end of the input in the same pass as it copies, since on a 386
// every pass over a byte costs an instruction or more.
#pragma once

#include "vectors/fast_paths.hpp"

#include <cstddef>

// Text reading of a load, in place: packs the `count` bytes at `data` that
// are not CR where they stand, in order, and gives how many there are.
std::size_t drop_crs_in_place(FastPath path, char8_t* data, std::size_t count);

// Text writing into a block: stores the bytes from `data` to `end` at
// `out` with each LF as CR LF, as far as the room up to `out_end` holds
// them; gives the new `out` and moves `data` past what it stored.  It
// stops early only where the room is full, or where one byte of room is
// left and the next byte is an LF, whose CR LF the caller splits across
// the write-out.
char8_t* add_crs_into(FastPath path, char8_t* out, char8_t* out_end, const char8_t*& data,
                      const char8_t* end);

// Text writing into a block up to a stop byte: `add_crs_into` over the
// bytes from `data` up to the first `stop`, or to `end` if none; `data`
// is left at that `stop` when it got there.  `stop` is not an LF.
char8_t* add_crs_until(FastPath path, char8_t* out, char8_t* out_end, const char8_t*& data,
                       const char8_t* end, char8_t stop);

// Text reading into a block: stores the bytes from `data` to `end`, as the
// host gave them, at `out`, each CR dropped, up to the first `stop` or
// 0x1A, whichever comes first, as far as the room up to `out_end` holds
// them; gives the new `out` and moves `data` past what it took (the CRs
// it dropped too).  So `data` stops at that `stop` or 0x1A, at `end`, or
// where the room is full.  `stop` is neither CR nor 0x1A.
char8_t* drop_crs_into(FastPath path, char8_t* out, char8_t* out_end, const char8_t*& data,
                       const char8_t* end, char8_t stop);
