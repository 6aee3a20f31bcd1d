// The POSIX host's settings, which the shared layer and the build take
// from here.
#pragma once

#include <cstddef>

namespace platform {

// A file moves 64 KiB per call, into a block on a page of its own: at that
// size a system call costs next to nothing beside the copy, and larger
// blocks bring no more speed.
inline constexpr std::size_t BLOCK_SIZE = std::size_t{64} * 1024;
inline constexpr std::size_t BLOCK_ALIGNMENT = 4096;

// A file is known by its device and inode numbers.
inline constexpr std::size_t IDENTITY_SIZE = 16;

// POSIX consoles keep the host's own line end, LF.
inline constexpr bool CONSOLE_TEXT_MODE = false;

// The manual comes as the manual pages, which man shows; the banner names
// them.
inline constexpr bool MANUAL_AS_TEXT_FILES = false;

}  // namespace platform
