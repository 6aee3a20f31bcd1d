// The Windows host's settings, which the shared layer and the build take
// from here.
#pragma once

#include <cstddef>

namespace platform {

// A file moves 64 KiB per call, into a block on a page of its own.
inline constexpr std::size_t BLOCK_SIZE = std::size_t{64} * 1024;
inline constexpr std::size_t BLOCK_ALIGNMENT = 4096;

// A file is known by its volume serial number (4 bytes) and file index
// (8 bytes).
inline constexpr std::size_t IDENTITY_SIZE = 12;

// The console streams are DOS text streams, each LF written as CR LF, as
// they were on DOS.
inline constexpr bool CONSOLE_TEXT_MODE = true;

// The package has no man to show the manual pages: it carries them as
// text, TOLVANE.TXT and MERISK.TXT, and the banner names those.
inline constexpr bool MANUAL_AS_TEXT_FILES = true;

}  // namespace platform
