// A test-only interpreter of the few real-mode instructions with which the
// DOS programs tell an 8086 or a 286 from a 386, run on the built .COM
// image: the emulators that can be installed here run a 386 or later, or
// need a ROM of their own.
//
// It knows the instructions of the 8086 that the processor check uses, and
// no more: every other opcode ends the run as one it does not know, so
// that a check that starts to use another instruction is noticed, not
// guessed at.  The first byte that only a 386 understands (an operand or
// address size prefix, 66h or 67h; the FS or GS prefix, 64h or 65h; a
// two-byte opcode, 0Fh, which an 8086 takes for POP CS) ends the run
// before it is carried out.  What the processors differ in is the FLAGS
// register, as POPF leaves it:
//
//   8086      bits 12-15 always set
//   286       bits 12-15 always clear (in real mode)
//   386       bits 12-14 (IOPL, NT) as written, bit 15 always clear
//
// and, on each, bit 1 always set and bits 3 and 5 always clear.
//
// The program runs as DOS starts a .COM program: one 64 KiB segment for
// every segment register, the program segment prefix at 0 with an empty
// command tail, the image at 100h, the stack at FFFEh holding a zero
// word.  Of DOS it has INT 21h 40h (write, to any handle) and 4Ch (end
// with a status).
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

namespace real_mode {

enum class Processor : std::uint8_t { i8086, i286, i386 };

struct Outcome {
    enum End : std::uint8_t {
        exited,        // by INT 21h 4Ch
        reached_386,   // at a 386 instruction, not carried out
        unknown,       // at an instruction the interpreter does not know
        out_of_steps,  // still running after the most steps
    };
    End end = unknown;
    int status = -1;                     // exited: AL of the 4Ch call
    std::map<int, std::string> written;  // by handle, what INT 21h 40h wrote
    std::uint16_t at = 0;                // the offset of the instruction it ended at
    std::string bytes_at;                // the first four bytes there, as hex
    std::uint16_t flags = 0, stack = 0;  // FLAGS and SP when it ended
};

// The flags DOS hands a program on each processor: interrupts on, and
// what the processor keeps in bits 12-15.
std::uint16_t starting_flags(Processor processor);

// Runs `image` at 100h until it ends, at most `most_steps` instructions.
Outcome run_com(const std::string& image, Processor processor, std::size_t most_steps = 1000);

// The outcome in words, for the tests' tables: how it ended, and what
// was written to each handle, in quotes when it is text, else in hex.  At
// a 386 instruction it gives SP and the flags but the arithmetic ones
// (carry, parity, auxiliary, zero, sign, overflow), which the last
// comparison leaves.
std::string describe(const Outcome& outcome);

}  // namespace real_mode
