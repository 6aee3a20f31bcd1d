// WTF-8 to and from UTF-16, for the names of the Windows host.

#include "wtf8.hpp"

namespace platform {

namespace {

constexpr char32_t HIGH_SURROGATES = 0xD800;
constexpr char32_t LOW_SURROGATES = 0xDC00;
constexpr char32_t REPLACEMENT_CHARACTER = 0xFFFD;

bool is_high(char32_t code_point) { return code_point >= HIGH_SURROGATES && code_point < LOW_SURROGATES; }
bool is_low(char32_t code_point)
{
    return code_point >= LOW_SURROGATES && code_point < LOW_SURROGATES + 0x400;
}

char byte(char32_t bits) { return static_cast<char>(bits); }

// One sequence of generalised UTF-8: a code point of its shortest form,
// surrogates included.
struct Sequence {
    char32_t code_point;
    std::size_t length;
};

// Where none begins: of length 0, and U+FFFD, which a display shows for
// the byte there.
constexpr Sequence NONE = {REPLACEMENT_CHARACTER, 0};

bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The length of the sequence that `lead` begins; 0 for a continuation byte
// and for the bytes that begin no shortest form of a code point up to
// U+10FFFF: C0 and C1, whose two bytes hold less than U+0080, and F5 to FF.
std::size_t length_begun_by(unsigned char lead)
{
    return lead < 0x80 ? 1 : lead < 0xC2 ? 0 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF5 ? 4 : 0;
}

Sequence sequence_at(const unsigned char* at, std::size_t left)
{
    std::size_t length = length_begun_by(at[0]);
    if (length == 1) return {at[0], 1};
    if (length == 0 || length > left) return NONE;
    constexpr char32_t SHORTEST[] = {0x80, 0x800, 0x10000};  // of two, three and four bytes
    char32_t code_point = at[0] & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if (!is_continuation(at[i])) return NONE;
        code_point = code_point << 6 | (at[i] & 0x3F);
    }
    if (code_point < SHORTEST[length - 2] || code_point > 0x10FFFF) return NONE;
    return {code_point, length};
}

}  // namespace

std::size_t to_wtf8(const wchar_t* units, std::size_t count, char* out)
{
    char* next = out;
    for (std::size_t i = 0; i < count; ++i) {
        char32_t code_point = static_cast<char16_t>(units[i]);
        // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600; the ++i below consumes the low
        // half. A high surrogate at the end, or before anything but a low one, stays as it is and
        // takes three bytes.
        if (is_high(code_point) && i + 1 < count && is_low(static_cast<char16_t>(units[i + 1])))
            code_point = 0x10000 + ((code_point - HIGH_SURROGATES) << 10) +
                         (static_cast<char16_t>(units[++i]) - LOW_SURROGATES);
        if (code_point < 0x80) {
            *next++ = byte(code_point);
        } else if (code_point < 0x800) {
            *next++ = byte(0xC0 | code_point >> 6);
            *next++ = byte(0x80 | (code_point & 0x3F));
        } else if (code_point < 0x10000) {
            *next++ = byte(0xE0 | code_point >> 12);
            *next++ = byte(0x80 | (code_point >> 6 & 0x3F));
            *next++ = byte(0x80 | (code_point & 0x3F));
        } else {
            *next++ = byte(0xF0 | code_point >> 18);
            *next++ = byte(0x80 | (code_point >> 12 & 0x3F));
            *next++ = byte(0x80 | (code_point >> 6 & 0x3F));
            *next++ = byte(0x80 | (code_point & 0x3F));
        }
    }
    return static_cast<std::size_t>(next - out);
}

std::ptrdiff_t from_wtf8(const char* bytes, std::size_t count, wchar_t* out, OnNotWtf8 otherwise)
{
    const auto* at = reinterpret_cast<const unsigned char*>(bytes);
    wchar_t* next = out;
    bool after_high = false;  // the sequence before was a high surrogate's
    for (std::size_t i = 0; i < count;) {
        Sequence sequence = sequence_at(at + i, count - i);
        bool split_pair = after_high && is_low(sequence.code_point);
        if (otherwise == OnNotWtf8::refuse && (sequence.length == 0 || split_pair)) return NOT_WTF8;
        if (sequence.length == 0) sequence.length = 1;  // U+FFFD for the one byte
        if (sequence.code_point < 0x10000) {
            *next++ = static_cast<wchar_t>(sequence.code_point);
        } else {
            *next++ = static_cast<wchar_t>(HIGH_SURROGATES + ((sequence.code_point - 0x10000) >> 10));
            *next++ = static_cast<wchar_t>(LOW_SURROGATES + (sequence.code_point & 0x3FF));
        }
        after_high = is_high(sequence.code_point);
        i += sequence.length;
    }
    return next - out;
}

std::size_t cut_at_end(const char* bytes, std::size_t count)
{
    const auto* at = reinterpret_cast<const unsigned char*>(bytes);
    // Back over the continuation bytes to the first byte of the last
    // sequence: a lead cuts it if it needs more bytes than reach the end.
    for (std::size_t back = 1; back <= count; ++back)
        if (!is_continuation(at[count - back])) return length_begun_by(at[count - back]) > back ? back : 0;
    return 0;
}

}  // namespace platform
