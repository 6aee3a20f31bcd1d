// The DOS host's settings, which the shared layer, the runtime and the
// link script (dos.ld.in, through the build) take from here.
#pragma once

#include <cstddef>

namespace platform {

// A .COM program has one 64 KiB segment for code, data, both file blocks
// and the stack.  16 KiB is the largest block of a power of two that leaves
// room for the image and the stack beside two of them; a block starts on a
// paragraph.
inline constexpr std::size_t BLOCK_SIZE = 16384;
inline constexpr std::size_t BLOCK_ALIGNMENT = 16;

// A file is known by its canonical name (INT 21h 60h), at most 128 bytes.
inline constexpr std::size_t IDENTITY_SIZE = 128;

// The console streams are DOS text streams, each LF written as CR LF.
inline constexpr bool CONSOLE_TEXT_MODE = true;

// The package has no man to show the manual pages: it carries them as
// text, TOLVANE.TXT and MERISK.TXT, and the banner names those.
inline constexpr bool MANUAL_AS_TEXT_FILES = true;

// The memory of the segment: the image may grow to IMAGE_LIMIT bytes
// after the program segment prefix, and the stack keeps STACK_RESERVE
// bytes below SEGMENT_END for itself.
inline constexpr std::size_t IMAGE_LIMIT = 24576;
inline constexpr std::size_t STACK_RESERVE = 6144;
inline constexpr std::size_t SEGMENT_END = 0xFFF0;

}  // namespace platform
