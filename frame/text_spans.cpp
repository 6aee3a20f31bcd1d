// The text rule over a span up to a stop byte, as every host but the DOS
// build moves it: `memchr` finds where the span ends, and the path's own
// translation moves it (text_mode.cpp), so that each byte is looked at
// once for the stop and once by the translation, both in bulk.

#include "mailbox_bytes.hpp"
#include "text_mode.hpp"
#include "vectors/bound_checks.hpp"

#include <algorithm>
#include <cstring>

namespace {

// Where the first `byte` among the `count` bytes at `data` is, or null;
// an empty span may have no place at all.
const char8_t* find(const char8_t* data, char8_t byte, std::size_t count)
{
    return count ? static_cast<const char8_t*>(std::memchr(data, byte, count)) : nullptr;
}

}  // namespace

char8_t* add_crs_until(FastPath path, char8_t* out, char8_t* out_end, const char8_t*& data,
                       const char8_t* end, char8_t stop)
{
    PRECONDITION_CHECK(stop != LF);
    // Each byte stores one at least, so no more than the room's worth can
    // be taken, and the stop is looked for no further.
    std::size_t count =
        std::min(static_cast<std::size_t>(end - data), static_cast<std::size_t>(out_end - out));
    const char8_t* found = find(data, stop, count);
    return add_crs_into(path, out, out_end, data, found ? found : data + count);
}

char8_t* drop_crs_into(FastPath path, char8_t* out, char8_t* out_end, const char8_t*& data,
                       const char8_t* end, char8_t stop)
{
    PRECONDITION_CHECK(stop != CR && stop != CTRL_Z);
    while (data != end && out != out_end) {
        // As many bytes as the room holds if none were a CR: copied as they
        // are, and their CRs dropped where they now stand.
        std::size_t count =
            std::min(static_cast<std::size_t>(end - data), static_cast<std::size_t>(out_end - out));
        const char8_t* span_end = find(data, stop, count);
        if (!span_end) span_end = data + count;
        if (const char8_t* ctrl_z = find(data, CTRL_Z, static_cast<std::size_t>(span_end - data)))
            span_end = ctrl_z;
        auto piece = static_cast<std::size_t>(span_end - data);
        std::memcpy(out, data, piece);
        out += drop_crs_in_place(path, out, piece);
        data = span_end;
        if (piece != count) break;  // at the stop or the 0x1A
    }
    return out;
}
