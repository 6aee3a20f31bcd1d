// The DOS programs' text spans: the copy, the stop, the line ends and the
// 0x1A found in one pass of 32-bit words (text_words.hpp).  The DOS build
// has the portable path alone, so the path is not asked.

#include "mailbox_bytes.hpp"
#include "text_mode.hpp"
#include "text_words.hpp"

#include <algorithm>
#include <cstring>

namespace {

// Where the first `byte` among the `count` bytes at `data` is, else the
// end of them.
const char8_t* span_end(const char8_t* data, char8_t byte, std::size_t count)
{
    const void* found = std::memchr(data, byte, count);
    return found ? static_cast<const char8_t*>(found) : data + count;
}

}  // namespace

char8_t* add_crs_until(FastPath /*path*/, char8_t* out, char8_t* out_end, const char8_t*& data,
                       const char8_t* end, char8_t stop)
{
    // A stop that the words do not see ends the span first, and the words
    // then stop nowhere.  Each byte stores one at least, so no more than
    // the room's worth is taken.
    if (stop > LF) {
        end =
            span_end(data, stop,
                     std::min(static_cast<std::size_t>(end - data), static_cast<std::size_t>(out_end - out)));
        stop = LF;
    }
    return text_words::add_crs(out, out_end, data, end, stop);
}

char8_t* drop_crs_into(FastPath /*path*/, char8_t* out, char8_t* out_end, const char8_t*& data,
                       const char8_t* end, char8_t stop)
{
    // The same for a stop the words do not see: it ends the span, and the
    // words stop at the 0x1A alone.
    if (stop > CTRL_Z) {
        end = span_end(data, stop, static_cast<std::size_t>(end - data));
        stop = CTRL_Z;
    }
    return text_words::drop_crs(out, out_end, data, end, stop);
}
