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
// The loop over the groups and the bytes it meets most (LF, CR LF, the
// other low bytes of text) are assembly, the same for the 386 in real
// mode, where the DOS programs run it, and for the build machine, where a
// test runs it (text_spans_test.cpp): string instructions over ESI and EDI
// (SI and DI in real mode, where the segment's offsets fit 16 bits),
// `loopz` over ECX (CX: a count of groups in one block fits 16 bits), and
// pointers in registers of their own size.  The rest, a byte or two at a
// span's or a room's end, is C++.  The direction flag is clear, as the
// calling convention keeps it.
#pragma once

#include "mailbox_bytes.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace text_words {

// The loop over the groups, in each of the moves below: copies eight-byte
// groups from `from` to `to`, at most `groups` of them, up to and
// including the first that holds a byte below BELOW.  Whether a word of
// four bytes holds one is told by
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
// At a group with such a byte, `from` and `to` are put back to it, and
// `at` is its place in the group, 0 to 7.  When the groups ran out, the
// loop goes to 9.
#define TEXT_WORDS_GROUPS                  \
    "1:\n\t"                               \
    "lodsl\n\t"                            \
    "stosl\n\t"                            \
    "leal %c[less](%%eax), %k[at]\n\t"     \
    "notl %%eax\n\t"                       \
    "andl %%eax, %k[at]\n\t"               \
    "lodsl\n\t"                            \
    "stosl\n\t"                            \
    "leal %c[less](%%eax), %k[second]\n\t" \
    "notl %%eax\n\t"                       \
    "andl %k[second], %%eax\n\t"           \
    "orl %k[at], %%eax\n\t"                \
    "andl $0x80808080, %%eax\n\t"          \
    "loopz 1b\n\t"                         \
    "jz 9f\n\t"                            \
    "andl $0x80808080, %k[at]\n\t"         \
    "jnz 2f\n\t"                           \
    "bsfl %%eax, %k[at]\n\t"               \
    "addl $32, %k[at]\n\t"                 \
    "jmp 3f\n"                             \
    "2:\n\t"                               \
    "bsfl %k[at], %k[at]\n"                \
    "3:\n\t"                               \
    "shrl $3, %k[at]\n\t"                  \
    "lea -8(%[from],%[at]), %[from]\n\t"   \
    "lea -8(%[to],%[at]), %[to]\n\t"       \
    "movb (%[from]), %%al\n\t"

// The end of each move: 8 leaves the byte at `from` to the caller, 9 is
// where the groups ran out; `second` is 1 after the first, 0 after the
// other.
#define TEXT_WORDS_ENDS             \
    "8:\n\t"                        \
    "movl $1, %k[second]\n\t"       \
    "jmp 10f\n"                     \
    "9:\n\t"                        \
    "xorl %k[second], %k[second]\n" \
    "10:"

// The text writing of groups, at most `groups` (at least one): each LF is
// stored as CR LF, and any other byte below 0x0B that is not `stop` as it
// is, on the way.  True at a byte left to the caller, `from` at it and
// `to` where it goes: the stop, or an LF at a group's last place, whose
// CR LF may not fit the room.  False when the groups ran out.
//
// The span and the room hold the groups, and still do after each byte
// below 0x0B that the loop sees to, with what is left of the count: a
// byte at place p of a group leaves 7 - p bytes of the group not taken,
// and the one byte an LF adds takes one of those when p is below 7.
inline bool add_crs_by_groups(const char8_t*& from, char8_t*& to, std::uintptr_t groups, char8_t stop)
{
    std::uintptr_t at, second;
    asm volatile(TEXT_WORDS_GROUPS
                 "cmpb $0x0A, %%al\n\t"
                 "jne 4f\n\t"
                 "cmpl $7, %k[at]\n\t"
                 "je 8f\n\t"
                 "movw $0x0A0D, (%[to])\n\t"
                 "add $2, %[to]\n\t"
                 "inc %[from]\n\t"
                 "jecxz 9f\n\t"
                 "jmp 1b\n"
                 "4:\n\t"
                 "cmpb %[stop], %%al\n\t"
                 "je 8f\n\t"
                 "inc %[from]\n\t"
                 "inc %[to]\n\t"
                 "jecxz 9f\n\t"
                 "jmp 1b\n" TEXT_WORDS_ENDS
                 : [from] "+S"(from), [to] "+D"(to), "+c"(groups), [at] "=&r"(at), [second] "=&r"(second)
                 : [less] "i"(static_cast<std::int32_t>(0u - (LF + 1) * 0x01010101u)), [stop] "m"(stop)
                 : "eax", "cc", "memory");
    return second != 0;
}

// The text reading of groups, at most `groups` (at least one): each CR is
// dropped, the LF after it taken at once, and any other byte below 0x1B
// that is neither `stop` nor 0x1A stored as it is, on the way.  True at a
// byte left to the caller, `from` at it and `to` where it goes: the stop,
// the 0x1A, or a CR at a group's last place, whose LF may be past the
// span's groups.  False when the groups ran out.
//
// The span and the room hold the groups, and still do after each byte
// below 0x1B that the loop sees to, with what is left of the count, as in
// `add_crs_by_groups`: the LF after a CR at place p takes one of the 7 - p
// bytes of the group not taken, when p is below 7.
inline bool drop_crs_by_groups(const char8_t*& from, char8_t*& to, std::uintptr_t groups, char8_t stop)
{
    std::uintptr_t at, second;
    asm volatile(TEXT_WORDS_GROUPS
                 "cmpb $0x0D, %%al\n\t"
                 "jne 4f\n\t"
                 "cmpl $7, %k[at]\n\t"
                 "je 8f\n\t"
                 "inc %[from]\n\t"
                 "cmpb $0x0A, (%[from])\n\t"
                 "jne 5f\n\t"
                 "movsb\n"
                 "5:\n\t"
                 "jecxz 9f\n\t"
                 "jmp 1b\n"
                 "4:\n\t"
                 "cmpb %[stop], %%al\n\t"
                 "je 8f\n\t"
                 "cmpb $0x1A, %%al\n\t"
                 "je 8f\n\t"
                 "inc %[from]\n\t"
                 "inc %[to]\n\t"
                 "jecxz 9f\n\t"
                 "jmp 1b\n" TEXT_WORDS_ENDS
                 : [from] "+S"(from), [to] "+D"(to), "+c"(groups), [at] "=&r"(at), [second] "=&r"(second)
                 : [less] "i"(static_cast<std::int32_t>(0u - (CTRL_Z + 1) * 0x01010101u)), [stop] "m"(stop)
                 : "eax", "cc", "memory");
    return second != 0;
}

#undef TEXT_WORDS_GROUPS
#undef TEXT_WORDS_ENDS

// How many whole groups the span and the room both hold.
inline std::uintptr_t groups_of(const char8_t* from, const char8_t* end, const char8_t* to,
                                const char8_t* to_end)
{
    return static_cast<std::uintptr_t>(std::min(end - from, to_end - to)) / 8;
}

// Text writing into a block, as `add_crs_until` (text_mode.hpp), up to the
// first `stop`, which is below 0x0B; a `stop` of LF stops nowhere, as
// `add_crs_into`.  Every byte that matters is below 0x0B: the LF, and the
// stop.
inline char8_t* add_crs(char8_t* out, char8_t* out_end, const char8_t*& data, const char8_t* end,
                        char8_t stop)
{
    const char8_t* from = data;
    for (std::uintptr_t groups; (groups = groups_of(from, end, out, out_end)) != 0;) {
        if (!add_crs_by_groups(from, out, groups, stop)) continue;
        if (*from == LF) {
            // A group has room for its own bytes; the CR is one more.
            if (out_end - out < 2) break;
            *out++ = CR;
            *out++ = LF;
        } else if (*from == stop) {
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
        if (byte == LF) {
            if (out_end - out < 2) break;
            *out++ = CR;
        } else if (byte == stop) {
            break;
        }
        *out++ = byte;
    }
    data = from;
    return out;
}

// Text reading into a block, as `drop_crs_into` (text_mode.hpp), with a
// `stop` below 0x1B.  Every byte that matters is below 0x1B: the CR, the
// 0x1A, and the stop.
inline char8_t* drop_crs(char8_t* out, char8_t* out_end, const char8_t*& data, const char8_t* end,
                         char8_t stop)
{
    const char8_t* from = data;
    for (std::uintptr_t groups; (groups = groups_of(from, end, out, out_end)) != 0;) {
        if (!drop_crs_by_groups(from, out, groups, stop)) continue;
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
