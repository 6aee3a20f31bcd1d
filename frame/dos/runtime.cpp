// What the freestanding code needs of a C and C++ runtime on DOS, and no
// more: the memory functions the compiler and the streams call, and the
// allocation of the stream blocks.
//
// Memory is handed out upwards from the end of the image, and never given
// back but for the last piece: a conversion opens two streams and closes
// them at its end, so nothing more is needed, and the stack keeps a reserve
// of its own at the top of the segment.

#include "host_settings.hpp"

#include <cstddef>
#include <cstdint>
#include <new>

extern "C" {

extern char __heap_start[];

// The string instructions move and search a byte a step without a branch
// of the program's own; ES is DS in a .COM program.  A copy moves four
// bytes a step, then the last one to three: a step costs the same for a
// word of four as for a byte.  A word is read before it is stored, so the
// forward copy also serves a move to a lower place.
void* memcpy(void* to, const void* from, std::size_t count)
{
    void* out = to;
    std::size_t words = count / 4, rest = count % 4;
    asm volatile(
        "cld\n\trep movsl (%%si), %%es:(%%di)\n\tmovl %[rest], %%ecx\n\trep movsb (%%si), %%es:(%%di)"
        : "+D"(out), "+S"(from), "+c"(words)
        : [rest] "rm"(rest)
        : "memory");
    return to;
}

// Forwards, as memcpy, where the bytes go to a lower place; else from the
// last byte down, with the direction flag set for the length of the move.
void* memmove(void* to, const void* from, std::size_t count)
{
    if (to <= from) return memcpy(to, from, count);
    void* out = static_cast<unsigned char*>(to) + count - 1;
    const void* in = static_cast<const unsigned char*>(from) + count - 1;
    asm volatile("std\n\trep movsb (%%si), %%es:(%%di)\n\tcld"
                 : "+D"(out), "+S"(in), "+c"(count)
                 :
                 : "memory");
    return to;
}

void* memset(void* to, int value, std::size_t count)
{
    void* out = to;
    asm volatile("cld\n\trep stosb %%al, %%es:(%%di)"
                 : "+D"(out), "+c"(count)
                 : "a"(static_cast<unsigned char>(value))
                 : "memory");
    return to;
}

void* memchr(const void* data, int value, std::size_t count)
{
    if (count == 0) return nullptr;
    const void* next = data;
    bool found;
    asm volatile("cld\n\trepne scasb %%es:(%%di), %%al\n\tsete %2"
                 : "+D"(next), "+c"(count), "=qm"(found)
                 : "a"(static_cast<unsigned char>(value))
                 : "memory", "cc");
    return found ? const_cast<unsigned char*>(static_cast<const unsigned char*>(next) - 1) : nullptr;
}

int memcmp(const void* one, const void* other, std::size_t count)
{
    const auto* a = static_cast<const unsigned char*>(one);
    const auto* b = static_cast<const unsigned char*>(other);
    for (; count--; ++a, ++b)
        if (*a != *b) return *a < *b ? -1 : 1;
    return 0;
}

std::size_t strlen(const char* text)
{
    std::size_t length = 0;
    while (text[length]) ++length;
    return length;
}

// The 64-bit division that a 32-bit processor has no instruction for: an
// appending stream takes the size of its file modulo its block, at every
// write-out.  A divisor of 32 bits takes two of the 386's divisions of 64
// bits by 32, the high half first, whose remainder is below the divisor,
// so that the second quotient fits 32 bits; a larger one, a bit at a time.
std::uint64_t __udivmoddi4(std::uint64_t dividend, std::uint64_t divisor, std::uint64_t* remainder)
{
    if (divisor >> 32 == 0) {
        auto by = static_cast<std::uint32_t>(divisor);
        auto high = static_cast<std::uint32_t>(dividend >> 32), low = static_cast<std::uint32_t>(dividend);
        std::uint32_t high_quotient = high / by, rest = high % by, low_quotient;
        asm("divl %[by]" : "=a"(low_quotient), "=d"(rest) : "a"(low), "d"(rest), [by] "rm"(by) : "cc");
        if (remainder) *remainder = rest;
        return std::uint64_t{high_quotient} << 32 | low_quotient;
    }
    std::uint64_t quotient = 0, rest = 0;
    for (int bit = 63; bit >= 0; --bit) {
        rest = rest << 1 | (dividend >> bit & 1);
        if (rest >= divisor) {
            rest -= divisor;
            quotient |= std::uint64_t{1} << bit;
        }
    }
    if (remainder) *remainder = rest;
    return quotient;
}

std::uint64_t __udivdi3(std::uint64_t dividend, std::uint64_t divisor)
{
    return __udivmoddi4(dividend, divisor, nullptr);
}

std::uint64_t __umoddi3(std::uint64_t dividend, std::uint64_t divisor)
{
    std::uint64_t remainder;
    __udivmoddi4(dividend, divisor, &remainder);
    return remainder;
}

}  // extern "C"

namespace {

// The stack's reserve below the top of the segment.
constexpr std::uintptr_t STACK_RESERVE = platform::STACK_RESERVE;
constexpr std::uintptr_t SEGMENT_END = platform::SEGMENT_END;

std::uintptr_t heap_next = 0;
std::uintptr_t last_piece = 0;

void* take(std::size_t size, std::size_t alignment) noexcept
{
    if (heap_next == 0) heap_next = reinterpret_cast<std::uintptr_t>(__heap_start);
    std::uintptr_t start = (heap_next + alignment - 1) / alignment * alignment;
    if (size > SEGMENT_END - STACK_RESERVE || start > SEGMENT_END - STACK_RESERVE - size) return nullptr;
    last_piece = start;
    heap_next = start + size;
    return reinterpret_cast<void*>(start);
}

void give_back(void* piece) noexcept
{
    if (piece && reinterpret_cast<std::uintptr_t>(piece) == last_piece) {
        heap_next = last_piece;
        last_piece = 0;
    }
}

}  // namespace

namespace std {
const nothrow_t nothrow{};
}  // namespace std

void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return take(size, 4); }
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return take(size, static_cast<std::size_t>(alignment));
}
void operator delete(void* piece) noexcept { give_back(piece); }
void operator delete(void* piece, std::size_t) noexcept { give_back(piece); }
void operator delete(void* piece, std::align_val_t) noexcept { give_back(piece); }
void operator delete(void* piece, std::size_t, std::align_val_t) noexcept { give_back(piece); }
