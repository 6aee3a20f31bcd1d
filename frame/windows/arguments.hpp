// The command line's arguments, which wmain takes as UTF-16, in the WTF-8
// the converters take, laid out as a C start-up lays out argv: an array of
// argc + 1 pointers whose last is null, each of the others at its
// argument's bytes and NUL.  Array and bytes share one block, so that the
// start-up makes one allocation and checks it once.
//
// Standard C++ only, as wtf8.hpp is.
#pragma once

#include <cstddef>

namespace platform {

// The bytes of the block for these arguments: the array, then room for
// the longest WTF-8 each argument can take.
std::size_t wtf8_arguments_size(int argc, const wchar_t* const* wide_argv);

// Lays the arguments out in `block`, which is aligned for a pointer and
// holds wtf8_arguments_size bytes, and gives the array at its start.
// Nothing is written past those bytes.
char** wtf8_arguments(int argc, const wchar_t* const* wide_argv, void* block);

}  // namespace platform
