// INT 21h itself, the call that every DOS service goes through, for the
// DOS build's own code (the real call table, the start-up, the test
// helper RUN.COM).  A .COM program has one segment for code, data and
// stack, so every pointer is an offset in DS (and ES, which stays equal
// to it).
#pragma once

#include <cstdint>

namespace platform::dos {

struct Registers {
    std::uint16_t ax = 0, bx = 0, cx = 0, dx = 0, si = 0, di = 0;
    bool carry = false;  // set by DOS on failure, with the error in ax
};

inline Registers int21(Registers in)
{
    Registers out;
    std::uint8_t carry;
    asm volatile("int $0x21\n\tsetc %6"
                 : "=a"(out.ax), "=b"(out.bx), "=c"(out.cx), "=d"(out.dx), "=S"(out.si), "=D"(out.di),
                   "=qm"(carry)
                 : "a"(in.ax), "b"(in.bx), "c"(in.cx), "d"(in.dx), "S"(in.si), "D"(in.di)
                 : "memory", "cc");
    out.carry = carry != 0;
    return out;
}

// The offset of a pointer in the program's one segment.
inline std::uint16_t offset_of(const void* pointer)
{
    return static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(pointer));
}

}  // namespace platform::dos
