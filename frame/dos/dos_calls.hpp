// The DOS host's own header: the INT 21h call that every DOS service goes
// through.  A .COM program has one segment for code, data and stack, so
// every pointer is an offset in DS (and ES, which stays equal to it).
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

// The DOS calls made, by their function number in AH.
enum Function : std::uint16_t {
    CREATE = 0x3C00,
    OPEN = 0x3D00,
    CLOSE = 0x3E00,
    READ = 0x3F00,
    WRITE = 0x4000,
    SEEK_END = 0x4202,
    DEVICE_INFORMATION = 0x4400,
    TRUENAME = 0x6000,
    SET_VECTOR = 0x2500,
    EXIT = 0x4C00,
};

constexpr std::uint16_t FILE_NOT_FOUND = 2;
constexpr std::uint16_t IS_CHARACTER_DEVICE = 0x80;  // in the device information

}  // namespace platform::dos
