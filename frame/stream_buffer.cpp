// The slow paths of a mailbox stream: loading the block with the text
// translation, moving spans, and storing bytes with the text translation
// and writing the block out.

#include "stream_internal.hpp"

#include <algorithm>
#include <cstring>

namespace {

char8_t* block_end(const MailboxStream& stream) { return stream.block + stream.capacity; }

// Writes the pending output, continuing short writes; false when a write
// fails or makes no progress, now or before.  After a failure the stream
// takes no more bytes: the file keeps a clean beginning of the mail rather
// than one with a gap.
bool write_out(MailboxStream& stream)
{
    if (stream.failed) return false;
    for (const char8_t* from = stream.write_start; from < stream.write_pos;) {
        std::ptrdiff_t put =
            platform::write_file(stream.handle, from, static_cast<std::size_t>(stream.write_pos - from));
        if (put <= 0) {
            stream.failed = true;
            stream.write_start = stream.write_pos = stream.write_end = stream.block;
            return false;
        }
        from += put;
    }
    start_writing(stream, 0);
    return true;
}

// Whether bytes can be stored now: a writable stream that has not failed,
// in its write phase (read-ahead not yet delivered is dropped).
bool ready_to_write(MailboxStream& stream)
{
    if (!stream.can_write || stream.failed) return false;
    if (!stream.write_pos) {
        stream.read_pos = stream.read_end = nullptr;
        start_writing(stream, 0);
    }
    return true;
}

// Room for one more byte, writing the block out when it is full.
bool make_room(MailboxStream& stream) { return stream.write_pos != block_end(stream) || write_out(stream); }

// Stores one byte with the translation of the mode, and writes a
// character device out after each line end.
bool store_byte(MailboxStream& stream, char8_t byte)
{
    if (stream.text && byte == LF) {
        if (!make_room(stream)) return false;
        *stream.write_pos++ = CR;
    }
    if (!make_room(stream)) return false;
    *stream.write_pos++ = byte;
    return !stream.line_buffered || (byte != CR && byte != LF) || write_out(stream);
}

// Text writing in bulk: the shuffles where they can, then the text between
// two LFs in one piece.  A CR LF pair may not fit the room left, so the CR
// is stored first and the LF goes with the next room.
void store_text(MailboxStream& stream, const char8_t* data, std::size_t count)
{
    const char8_t* end = data + count;
    while (data != end) {
        if (!make_room(stream)) return;
        char8_t* out_end = block_end(stream);
        char8_t* out = add_crs_in_bulk(stream.write_pos, out_end, data, end);
        while (out != out_end && data != end) {
            std::size_t span =
                std::min(static_cast<std::size_t>(end - data), static_cast<std::size_t>(out_end - out));
            const auto* lf = static_cast<const char8_t*>(std::memchr(data, LF, span));
            std::size_t piece = lf ? static_cast<std::size_t>(lf - data) : span;
            std::memcpy(out, data, piece);
            out += piece;
            data += piece;
            if (!lf) continue;
            ++data;
            *out++ = CR;
            if (out == out_end) {
                stream.write_pos = out;
                if (!make_room(stream)) return;
                out = stream.write_pos;
            }
            *out++ = LF;
        }
        stream.write_pos = out;
    }
}

void store_binary(MailboxStream& stream, const char8_t* data, std::size_t count)
{
    while (count > 0 && make_room(stream)) {
        std::size_t room = std::min(static_cast<std::size_t>(block_end(stream) - stream.write_pos), count);
        std::memcpy(stream.write_pos, data, room);
        stream.write_pos += room;
        data += room;
        count -= room;
    }
}

// The fast path stores only where no byte needs a look.
void reopen_fast_path(MailboxStream& stream)
{
    if (stream.text || stream.line_buffered) stream.write_end = stream.write_pos;
}

}  // namespace

namespace {

// Loads the next block into the read window, with the CRs of text mode
// dropped in place and the input ended before a 0x1A.  False at the end of
// the input or after a read failure, then for ever.
bool load_window(MailboxStream& stream)
{
    if (stream.at_end || !stream.can_read) return false;
    if (stream.write_pos) {
        // Switching from writing to reading.
        write_out(stream);
        stream.write_start = stream.write_pos = stream.write_end = nullptr;
    }
    for (;;) {
        std::ptrdiff_t got = platform::read_file(stream.handle, stream.block, stream.capacity);
        if (got <= 0) {
            // A read failure looks like the end of the input to the filter;
            // the stream remembers it for the close.
            if (got < 0) stream.failed = true;
            break;
        }
        auto count = static_cast<std::size_t>(got);
        if (stream.text) {
            if (const void* stop = std::memchr(stream.block, CTRL_Z, count)) {
                count = static_cast<std::size_t>(static_cast<const char8_t*>(stop) - stream.block);
                stream.at_end = true;
            }
            count = drop_crs(stream.block, count);
        }
        if (count > 0) {
            stream.read_pos = stream.block;
            stream.read_end = stream.block + count;
            return true;
        }
        if (stream.at_end) break;  // a load of CRs only goes round again
    }
    stream.at_end = true;
    stream.read_pos = stream.read_end = nullptr;
    return false;
}

}  // namespace

int refill_stream(MailboxStream& stream) noexcept
{
    return load_window(stream) ? *stream.read_pos++ : END_OF_INPUT;
}

int copy_until(MailboxStream& input, MailboxStream& output, char8_t stop) noexcept
{
    for (;;) {
        if (input.read_pos == input.read_end && !load_window(input)) return END_OF_INPUT;
        const char8_t* start = input.read_pos;
        auto size = static_cast<std::size_t>(input.read_end - start);
        const void* found = std::memchr(start, stop, size);
        if (found) size = static_cast<std::size_t>(static_cast<const char8_t*>(found) - start);
        input.read_pos = start + size;
        if (size > 0) write_span(output, start, size);
        if (found) return *input.read_pos++;
    }
}

int overflow_stream(MailboxStream& stream, int byte) noexcept
{
    if (!ready_to_write(stream)) return -1;
    bool stored = store_byte(stream, static_cast<char8_t>(byte));
    reopen_fast_path(stream);
    return stored ? byte & 0xFF : -1;
}

void write_span(MailboxStream& stream, const char8_t* data, std::size_t count) noexcept
{
    if (!ready_to_write(stream)) return;
    if (stream.line_buffered) {
        for (std::size_t i = 0; i < count && store_byte(stream, data[i]); ++i) {
        }
    } else if (stream.text) {
        store_text(stream, data, count);
    } else {
        store_binary(stream, data, count);
    }
    reopen_fast_path(stream);
}

bool flush_stream(MailboxStream& stream)
{
    if (!stream.write_pos) return !stream.failed;
    bool written = write_out(stream);
    reopen_fast_path(stream);
    return written;
}
