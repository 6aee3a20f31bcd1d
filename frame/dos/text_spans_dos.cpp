// The DOS programs' text spans: the copy, the stop, the line ends and the
// 0x1A found in one pass of 32-bit words (text_words.hpp).  The DOS build
// has the portable path alone, so the path is not asked.

#include "mailbox_bytes.hpp"
#include "text_mode.hpp"
#include "text_words.hpp"

#include <algorithm>
#include <cstring>

char8_t* add_crs_until(FastPath /*path*/, char8_t* out, char8_t* out_end, const char8_t*& data,
                       const char8_t* end, char8_t stop)
{
    if (stop <= LF) return text_words::add_crs(out, out_end, data, end, stop);
    // A stop that the words do not find: the span ends at it first.  Each
    // byte stores one at least, so no more than the room's worth is taken.
    std::size_t count =
        std::min(static_cast<std::size_t>(end - data), static_cast<std::size_t>(out_end - out));
    const auto* found = static_cast<const char8_t*>(std::memchr(data, stop, count));
    return text_words::add_crs(out, out_end, data, found ? found : data + count, LF);
}

char8_t* drop_crs_into(FastPath /*path*/, char8_t* out, char8_t* out_end, const char8_t*& data,
                       const char8_t* end, char8_t stop)
{
    if (stop < CTRL_Z) return text_words::drop_crs(out, out_end, data, end, stop);
    const auto* found =
        static_cast<const char8_t*>(std::memchr(data, stop, static_cast<std::size_t>(end - data)));
    return text_words::drop_crs(out, out_end, data, found ? found : end, CTRL_Z);
}
