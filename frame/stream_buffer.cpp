// The slow paths of a mailbox stream: loading the buffer and writing it
// out, both with the DOS text translation of dos_text.cpp, a buffer at a
// time.

#include "stream_internal.hpp"

#include <algorithm>
#include <cstring>

namespace {

// Text reading of `count` raw bytes into `out`: every CR dropped, and the
// input ended at the first 0x1A.  Gives the bytes stored; sets `ended`
// when a 0x1A was met.
std::size_t load_text(char8_t* out, const std::uint8_t* raw, std::size_t count, bool& ended)
{
    const auto* stop = static_cast<const std::uint8_t*>(std::memchr(raw, CTRL_Z, count));
    if (stop) {
        count = static_cast<std::size_t>(stop - raw);
        ended = true;
    }
    return drop_crs(out, raw, count);
}

// Hands `count` bytes to the file as they are.
bool store_binary(BlockFile& file, const char8_t* data, std::size_t count)
{
    while (count > 0) {
        std::size_t room = std::min(room_in_file(file), count);
        std::memcpy(file.block + file.end, data, room);
        if (!commit_to_file(file, room)) return false;
        data += room;
        count -= room;
    }
    return true;
}

// Hands `count` bytes to the file with each LF stored as CR LF: in bulk
// where it can, then the text between two LFs in one piece.  A CR LF pair
// may not fit the room left, so the CR is placed first and the LF goes
// with the next room.
bool store_text(BlockFile& file, const char8_t* data, std::size_t count)
{
    const char8_t* end = data + count;
    bool lf_owed = false;
    while (data != end || lf_owed) {
        std::size_t room = room_in_file(file);
        std::uint8_t* start = file.block + file.end;
        std::uint8_t* out = start;
        std::uint8_t* out_end = out + room;
        if (lf_owed) {
            *out++ = LF;
            lf_owed = false;
        }
        out = add_crs_in_bulk(out, out_end, data, end);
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
                lf_owed = true;
                break;
            }
            *out++ = LF;
        }
        if (!commit_to_file(file, static_cast<std::size_t>(out - start))) return false;
    }
    return true;
}

// Opens the write window over an empty buffer.
void open_write_window(MailboxStream& stream)
{
    stream.write_pos = stream.buffer;
    stream.write_end = stream.line_buffered ? stream.buffer : stream.buffer + STREAM_BUFFER_SIZE;
}

}  // namespace

bool write_out(MailboxStream& stream)
{
    if (!stream.write_pos) return !stream.failed;
    auto count = static_cast<std::size_t>(stream.write_pos - stream.buffer);
    bool stored = stream.text ? store_text(stream.file, stream.buffer, count)
                              : store_binary(stream.file, stream.buffer, count);
    if (stored && stream.line_buffered) stored = flush_file(stream.file);
    if (!stored) {
        // The bytes are lost, and so is everything handed over later: the
        // file keeps a clean prefix of the mail rather than one with a gap.
        stream.failed = true;
        stream.write_pos = stream.write_end = nullptr;
        return false;
    }
    open_write_window(stream);
    return true;
}

int refill_stream(MailboxStream& stream) noexcept
{
    if (stream.at_end || !stream.can_read) return END_OF_INPUT;
    if (stream.write_pos) {
        write_out(stream);
        stream.write_pos = stream.write_end = nullptr;
    }
    for (;;) {
        std::ptrdiff_t available = fill_file(stream.file);
        if (available <= 0) {
            // A read failure looks like the end of the input to the filter;
            // the stream remembers it for the close.
            if (available < 0) stream.failed = true;
            break;
        }
        auto count = std::min(static_cast<std::size_t>(available), STREAM_BUFFER_SIZE);
        const std::uint8_t* raw = stream.file.block + stream.file.start;
        std::size_t loaded = count;
        if (stream.text)
            loaded = load_text(stream.buffer, raw, count, stream.at_end);
        else
            std::memcpy(stream.buffer, raw, count);
        stream.file.start += count;
        if (loaded > 0) {
            stream.read_pos = stream.buffer;
            stream.read_end = stream.buffer + loaded;
            *stream.read_end = WINDOW_MARK;
            return *stream.read_pos++;
        }
        if (stream.at_end) break;  // a load of CRs only goes round again
    }
    stream.at_end = true;
    stream.read_pos = stream.read_end = nullptr;
    return END_OF_INPUT;
}

int overflow_stream(MailboxStream& stream, int byte) noexcept
{
    if (!stream.can_write || stream.failed) return -1;
    if (!stream.write_pos) {
        // Switching from reading: read-ahead not yet delivered is dropped.
        stream.read_pos = stream.read_end = nullptr;
        open_write_window(stream);
    }
    if (stream.write_pos == stream.buffer + STREAM_BUFFER_SIZE && !write_out(stream)) return -1;
    auto value = static_cast<char8_t>(byte);
    *stream.write_pos++ = value;
    if (stream.line_buffered) {
        stream.write_end = stream.write_pos;
        if ((value == CR || value == LF) && !write_out(stream)) return -1;
    }
    return byte & 0xFF;
}

bool flush_stream(MailboxStream& stream) { return write_out(stream) && flush_file(stream.file); }
