// The arguments of a DOS program, from the command tail of its program
// segment prefix: at 80h the tail's length, from 81h its text, ended by a
// CR, 127 bytes in all.  DOS has no quoting: the words are split at blanks
// and tabs.  Every size here follows from the tail's, so that no tail DOS
// can hand over overruns them.
#pragma once

#include <cstddef>

namespace platform::dos {

// The text of a tail: the bytes 81h to FFh of the prefix.
inline constexpr std::size_t TAIL_SIZE = 127;

// A word takes a letter and the blank after it, but for the last one, so
// a tail holds at most 64 words.
inline constexpr std::size_t MOST_WORDS = (TAIL_SIZE + 1) / 2;

// What a program's entry point is given.
struct CommandLine {
    char text[TAIL_SIZE + 1];  // the tail's words, each ended by a NUL
    // The program's own name, the words, and the null pointer after them.
    char* arguments[1 + MOST_WORDS + 1];
};

// Splits the tail at `tail` (its length byte first, as at 80h) into
// `line`, `program_name` first, and gives the count of arguments.  A
// length past 127 counts as 127: the prefix ends there.  `line` may be in
// any state before; after, `line.arguments[count]` is null.
int split_command_tail(const volatile unsigned char* tail, char* program_name, CommandLine& line);

}  // namespace platform::dos
