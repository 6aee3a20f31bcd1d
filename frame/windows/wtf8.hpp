// WTF-8, the form the Windows host holds names in.  A Windows name is any
// sequence of UTF-16 code units: NTFS does not ask that a high surrogate
// be followed by a low one.  WTF-8 writes a surrogate pair as the four
// bytes of its character, as UTF-8 does, and a surrogate without its
// partner as the three bytes its code point takes, so that every name the
// system can hold goes to the programs and back to the system unchanged.
// A name that is proper UTF-16 is plain UTF-8 here.
//
// Standard C++ only.  Each wchar_t holds one UTF-16 code unit, as it does
// on Windows.
#pragma once

#include <cstddef>

namespace platform {

// The most bytes of WTF-8 that one code unit takes.
inline constexpr std::size_t WTF8_BYTES_PER_UNIT = 3;

// Writes the WTF-8 of `count` code units, of any sequence, to `out`, which
// has room for WTF8_BYTES_PER_UNIT * count bytes; gives how many bytes it
// wrote.
std::size_t to_wtf8(const wchar_t* units, std::size_t count, char* out);

// What from_wtf8 does with bytes that are not WTF-8: bytes that are not
// UTF-8 in its wider sense (a stray continuation byte, a cut or overlong
// sequence, a code point above U+10FFFF), and a surrogate pair written as
// two sequences of three bytes, which to_wtf8 never writes.  No name from
// the command line holds them.
enum class OnNotWtf8 : unsigned char {
    // The whole text is refused.  A name reaches the system exactly as
    // given or not at all: to take two byte forms for one UTF-16 name, or
    // to guess at a broken one, could open a file the user did not name.
    refuse,
    // For display: each byte that begins no sequence shows as U+FFFD, and
    // a pair in two sequences as its character.
    replace,
};

inline constexpr std::ptrdiff_t NOT_WTF8 = -1;

// Writes the UTF-16 of `count` bytes of WTF-8 to `out`, which has room for
// `count` code units; gives how many it wrote, or NOT_WTF8 when it
// refuses them.
std::ptrdiff_t from_wtf8(const char* bytes, std::size_t count, wchar_t* out,
                         OnNotWtf8 otherwise = OnNotWtf8::refuse);

// How many of the last of `count` bytes begin a sequence that they do not
// complete, so that a write cut there can keep them for the next: 1 for
// C3, 3 for F0 9F 93 (the first three of U+1F4EC), 0 for C3 A9, for a
// continuation byte without its lead and for a byte that begins no
// sequence (C0, C1, F5 to FF).  At most 3, the first three of four.
std::size_t cut_at_end(const char* bytes, std::size_t count);

}  // namespace platform
