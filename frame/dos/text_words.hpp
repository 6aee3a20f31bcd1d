// The DOS text rule eight bytes at a time, in the 386's 32-bit registers,
// for the DOS programs' text spans (text_spans_dos.cpp).
//
// One pass copies a span from one block to the other and finds on the way
// every byte below a bound; the bytes that matter are all below it (LF,
// CR, control-A, 0x1A), and the few bytes it finds are then seen to one at
// a time.  A pass of `repne scasb` or `rep movsb` costs an instruction, and
// on a 386 eight clocks, for every byte; a text span took three or four of
// them (the stop, the line ends, 0x1A, the copy), where this one takes 13
// instructions for eight bytes.
//
// The loop is the only assembly, and it is the same for the 386 in real
// mode, where the DOS programs run it, and for the build machine, where a
// test runs it: string instructions over ESI and EDI (SI and DI in real
// mode, where the segment's offsets fit 16 bits) and `loopz` over ECX
// (CX: a count of groups in one block fits 16 bits).  The direction flag
// is clear, as the calling convention keeps it.
#pragma once

#include "mailbox_bytes.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace text_words {

// Copies eight-byte groups from `from` to `to`, `groups` of them (at least
// one), up to and including the first that holds a byte below BELOW; false
// when none did, with both past the groups, else true, with `from` at the
// first such byte and `to` where it was copied to.  Whether a word of four
// bytes holds one is told by
//     (word - BELOW * 0x01010101) & ~word & 0x80808080,
// which has the top bit of each byte below BELOW: such a byte wraps below
// zero, unless its own top bit was set (which `& ~word` leaves out), and
// any other byte stays at or above zero, unless a byte below it borrowed
// from it.  So the lowest bit is always that of the first byte below
// BELOW, and a bit above it may be a borrow's.  With BELOW = 0x1B, the
// bytes 41 0D 0A 41 (as a word, first byte lowest: 0x410A0D41):
//     less 1B each       26 F2 EE 25    0D borrows from 0A, 0A from 41
//     & ~word            26 F2 E4 24
//     & 0x80808080       00 80 80 00    the first is the CR's
template <unsigned BELOW>
inline bool copy_groups_below(const char8_t*& from, char8_t*& to, std::uintptr_t groups)
{
    static_assert(BELOW > 0 && BELOW <= 0x80, "the top bit of every byte below BELOW is set by the wrap");
    constexpr auto LESS = static_cast<std::int32_t>(0u - BELOW * 0x01010101u);
    std::uint32_t found, first, second;
    asm volatile(
        "1:\n\t"
        "lodsl\n\t"
        "stosl\n\t"
        "leal %c[less](%%eax), %[first]\n\t"
        "notl %%eax\n\t"
        "andl %%eax, %[first]\n\t"
        "lodsl\n\t"
        "stosl\n\t"
        "leal %c[less](%%eax), %[second]\n\t"
        "notl %%eax\n\t"
        "andl %[second], %%eax\n\t"
        "orl %[first], %%eax\n\t"
        "andl $0x80808080, %%eax\n\t"
        "loopz 1b"
        : "+S"(from), "+D"(to), "+c"(groups), "=&a"(found), [first] "=&r"(first), [second] "=&r"(second)
        : [less] "i"(LESS)
        : "cc", "memory");
    if (!found) return false;
    // The group's first word has the byte, or else its second.
    first &= 0x80808080u;
    unsigned at = first ? static_cast<unsigned>(__builtin_ctz(first)) / 8
                        : 4 + static_cast<unsigned>(__builtin_ctz(found)) / 8;
    from -= 8 - at;
    to -= 8 - at;
    return true;
}

// How many whole groups the span and the room both hold.
inline std::uintptr_t groups_of(const char8_t* from, const char8_t* end, const char8_t* to, const char8_t* to_end)
{
    return static_cast<std::uintptr_t>(std::min(end - from, to_end - to)) / 8;
}

// Text writing into a block, as `add_crs_into` (text_mode.hpp), and with
// STOPS up to the first `stop`, which is below 0x0B, as `add_crs_until`.
// Every byte that matters is below 0x0B: the LF, and the stop.
template <bool STOPS>
char8_t* add_crs(char8_t* out, char8_t* out_end, const char8_t*& data, const char8_t* end, char8_t stop)
{
    const char8_t* from = data;
    for (std::uintptr_t groups; (groups = groups_of(from, end, out, out_end)) != 0;) {
        if (!copy_groups_below<LF + 1>(from, out, groups)) continue;
        if (*from == LF) {
            // A group has room for its own bytes; the CR is one more.
            if (out_end - out < 2) break;
            *out++ = CR;
            *out++ = LF;
        } else if (STOPS && *from == stop) {
            data = from;
            return out;
        } else {
            ++out;  // another byte below 0x0B, copied as it is
        }
        ++from;
    }
    // Fewer than eight bytes of the span or of the room: a byte at a time.
    for (; from != end && out != out_end; ++from) {
        char8_t byte = *from;
        if (STOPS && byte == stop) break;
        if (byte == LF) {
            if (out_end - out < 2) break;
            *out++ = CR;
        }
        *out++ = byte;
    }
    data = from;
    return out;
}

// Text reading into a block, as `drop_crs_into` (text_mode.hpp), with a
// `stop` below 0x1B.  Every byte that matters is below 0x1B: the CR, the
// 0x1A, and the stop.
inline char8_t* drop_crs(char8_t* out, char8_t* out_end, const char8_t*& data, const char8_t* end, char8_t stop)
{
    const char8_t* from = data;
    for (std::uintptr_t groups; (groups = groups_of(from, end, out, out_end)) != 0;) {
        if (!copy_groups_below<CTRL_Z + 1>(from, out, groups)) continue;
        char8_t byte = *from;
        if (byte == CR) {
            // It goes; the LF after it, as on every line of a Waffle
            // mailbox, takes its place at once.  The CR's group had room
            // for the CR.
            if (++from != end && *from == LF) {
                *out++ = LF;
                ++from;
            }
        } else if (byte == stop || byte == CTRL_Z) {
            data = from;
            return out;
        } else {
            ++from;  // another byte below 0x1B, copied as it is
            ++out;
        }
    }
    // Fewer than eight bytes of the span or of the room: a byte at a time.
    for (; from != end && out != out_end; ++from) {
        char8_t byte = *from;
        if (byte == CR) continue;
        if (byte == stop || byte == CTRL_Z) break;
        *out++ = byte;
    }
    data = from;
    return out;
}

}  // namespace text_words
