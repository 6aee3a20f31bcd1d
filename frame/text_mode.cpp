#include "text_mode.hpp"

#include "mailbox_bytes.hpp"
#include "vectors/vectors.hpp"

#include <algorithm>
#include <cstring>

namespace {

// The text between two CRs moves in one piece: a Waffle file has a CR on
// every line, so the pieces are lines.
std::size_t drop_crs_portably(char8_t* data, std::size_t count)
{
    const char8_t* raw = data;
    const char8_t* end = data + count;
    char8_t* next = data;
    while (raw != end) {
        const auto* cr =
            static_cast<const char8_t*>(std::memchr(raw, CR, static_cast<std::size_t>(end - raw)));
        std::size_t piece = static_cast<std::size_t>((cr ? cr : end) - raw);
        if (next != raw) std::memmove(next, raw, piece);
        next += piece;
        raw += piece + (cr ? 1 : 0);
    }
    return static_cast<std::size_t>(next - data);
}

// The text between two LFs moves in one piece, each LF after it as CR LF.
char8_t* add_crs_portably(char8_t* out, char8_t* out_end, const char8_t*& data, const char8_t* end)
{
    while (data != end && out != out_end) {
        std::size_t span =
            std::min(static_cast<std::size_t>(end - data), static_cast<std::size_t>(out_end - out));
        const auto* lf = static_cast<const char8_t*>(std::memchr(data, LF, span));
        std::size_t piece = lf ? static_cast<std::size_t>(lf - data) : span;
        std::memcpy(out, data, piece);
        out += piece;
        data += piece;
        if (!lf || out_end - out < 2) break;
        *out++ = CR;
        *out++ = LF;
        ++data;
    }
    return out;
}

}  // namespace

std::size_t drop_crs_in_place(FastPath path, char8_t* data, std::size_t count)
{
    switch (path) {
#if FAST_PATHS_X86
    case FastPath::avx2: return avx2::drop_crs_in_place(data, count, drop_crs_portably);
    case FastPath::sse2: return sse2::drop_crs_in_place(data, count, drop_crs_portably);
#endif
#if FAST_PATHS_NEON
    case FastPath::neon: return neon::drop_crs_in_place(data, count, drop_crs_portably);
#endif
    default: return drop_crs_portably(data, count);
    }
}

char8_t* add_crs_into(FastPath path, char8_t* out, char8_t* out_end, const char8_t*& data, const char8_t* end)
{
    switch (path) {
#if FAST_PATHS_X86
    case FastPath::avx2: out = avx2::add_crs_into(out, out_end, data, end); break;
    case FastPath::sse2: out = sse2::add_crs_into(out, out_end, data, end); break;
#endif
#if FAST_PATHS_NEON
    case FastPath::neon: out = neon::add_crs_into(out, out_end, data, end); break;
#endif
    default: break;
    }
    return add_crs_portably(out, out_end, data, end);
}
