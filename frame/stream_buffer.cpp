// The slow paths of a mailbox stream: loading the block and the text
// translation of a load, the write window from its start to the
// write-out, storing bytes with the text translation, moving spans, and
// the windows that the vector scan takes over.

#include "stream_internal.hpp"
#include "text_mode.hpp"
#include "vectors/bound_checks.hpp"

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

// Room for one more byte, writing the block out when it is full.
bool make_room(MailboxStream& stream) { return stream.write_pos != block_end(stream) || write_out(stream); }

bool store_binary(MailboxStream& stream, const char8_t* data, const char8_t* end)
{
    while (data != end) {
        if (!make_room(stream)) return false;
        std::size_t room = std::min(static_cast<std::size_t>(block_end(stream) - stream.write_pos),
                                    static_cast<std::size_t>(end - data));
        std::memcpy(stream.write_pos, data, room);
        stream.write_pos += room;
        data += room;
    }
    return true;
}

// Text writing in bulk, each LF stored as CR LF.  Where a CR LF pair does
// not fit the room left, the CR ends the block and the LF begins the next.
bool store_text(MailboxStream& stream, const char8_t* data, const char8_t* end)
{
    while (data != end) {
        if (!make_room(stream)) return false;
        char8_t* out = add_crs_into(stream.fast_path, stream.write_pos, block_end(stream), data, end);
        stream.write_pos = out;
        if (data != end && out != block_end(stream)) {
            *stream.write_pos++ = CR;
            if (!make_room(stream)) return false;
            *stream.write_pos++ = LF;
            ++data;
        }
    }
    return true;
}

// Stores the bytes from `data` to `end` with the translation of the mode;
// a character device is written out after each line end, CR or LF, so
// that a line never waits in the block.  False when a write-out failed.
bool store(MailboxStream& stream, const char8_t* data, const char8_t* end)
{
    while (data != end) {
        const char8_t* piece_end = end;
        bool line_end = false;
        if (stream.line_buffered) {
            piece_end = data;
            while (piece_end != end && *piece_end != LF && *piece_end != CR) ++piece_end;
            line_end = piece_end != end;
            if (line_end) ++piece_end;
        }
        if (!(stream.text ? store_text(stream, data, piece_end) : store_binary(stream, data, piece_end)))
            return false;
        if (line_end && !write_out(stream)) return false;
        data = piece_end;
    }
    return true;
}

// The fast path stores only where no byte needs a look.
void reopen_fast_path(MailboxStream& stream)
{
    if (stream.text || stream.line_buffered) stream.write_end = stream.write_pos;
}

}  // namespace

void start_writing(MailboxStream& stream, std::uint64_t file_size)
{
    stream.write_start = stream.block + file_size % stream.capacity;
    stream.write_pos = stream.write_start;
    stream.write_end = stream.text || stream.line_buffered ? stream.write_pos : block_end(stream);
}

bool ready_to_write(MailboxStream& stream)
{
    if (!stream.can_write || stream.failed) return false;
    if (!stream.write_pos) {
        stream.read_pos = stream.read_end = stream.load_end = nullptr;
        start_writing(stream, 0);
    }
    return true;
}

bool writing(const MailboxStream& stream) { return stream.can_write && !stream.failed && stream.write_pos; }

bool load_block(MailboxStream& stream)
{
    if (stream.at_end || !stream.can_read) return false;
    if (stream.write_pos) {
        // Switching from writing to reading.
        write_out(stream);
        stream.write_start = stream.write_pos = stream.write_end = nullptr;
    }
    std::ptrdiff_t got = platform::read_file(stream.handle, stream.block, stream.capacity);
    if (got <= 0) {
        // A read failure looks like the end of the input to the filter;
        // the stream remembers it for the close.
        if (got < 0) stream.failed = true;
        stream.at_end = true;
        stream.read_pos = stream.read_end = stream.load_end = nullptr;
        return false;
    }
    stream.read_pos = stream.block;
    stream.load_end = stream.block + got;
    stream.read_end = stream.text ? stream.block : stream.load_end;
    return true;
}

namespace {

// The text reading of what is left of a load, in place: the input ends
// before its first 0x1A, and its CRs are dropped.
void translate_rest(MailboxStream& stream)
{
    auto* rest = const_cast<char8_t*>(stream.read_end);
    auto count = static_cast<std::size_t>(stream.load_end - rest);
    if (const void* stop = std::memchr(rest, CTRL_Z, count)) {
        count = static_cast<std::size_t>(static_cast<const char8_t*>(stop) - rest);
        stream.at_end = true;
    }
    stream.read_end = stream.load_end = rest + drop_crs_in_place(stream.fast_path, rest, count);
}

}  // namespace

bool fill_window(MailboxStream& stream)
{
    while (stream.read_pos == stream.read_end) {
        if (stream.read_end != stream.load_end)
            translate_rest(stream);  // a load of CRs only goes round again
        else if (!load_block(stream))
            return false;
    }
    return true;
}

int refill_stream(MailboxStream& stream) noexcept
{
    return fill_window(stream) ? *stream.read_pos++ : END_OF_INPUT;
}

namespace {

// Whether the text up to `stop` goes from the input's window into the
// output's block in one pass with both modes' translation: the modes
// differ, the output is a file ready to write (a character device is
// written out at every line end, which `store` looks for), and both modes
// deliver `stop` as it stands.
bool in_one_pass(MailboxStream& input, MailboxStream& output, char8_t stop)
{
    return input.text != output.text && !output.line_buffered && stop != CR && stop != LF && stop != CTRL_Z &&
           ready_to_write(output);
}

// The text writing of the binary input's window straight into the output's
// block, up to `stop`: true at it, false when the window is used up or a
// write-out failed.  Where a CR LF does not fit the room left, the CR ends
// the block and the LF begins the next, as in `store_text`.
bool move_adding_crs(MailboxStream& input, MailboxStream& output, char8_t stop)
{
    const char8_t* data = input.read_pos;
    bool stopped = false;
    while (data != input.read_end && make_room(output)) {
        output.write_pos =
            add_crs_until(output.fast_path, output.write_pos, block_end(output), data, input.read_end, stop);
        if (data == input.read_end) break;
        if (*data == stop) {
            stopped = true;
            break;
        }
        if (output.write_pos != block_end(output)) {
            *output.write_pos++ = CR;
            if (!make_room(output)) break;
            *output.write_pos++ = LF;
            ++data;
        }
    }
    input.read_pos = data;
    reopen_fast_path(output);
    return stopped;
}

// The text reading of the rest of a text load, as the host gave it,
// straight into the binary output's block, up to `stop`: true at it, which
// stays in the window as the one byte ready there; false when the load is
// used up, the input ended at a 0x1A, or a write-out failed.
bool move_dropping_crs(MailboxStream& input, MailboxStream& output, char8_t stop)
{
    const char8_t* data = input.read_end;
    while (data != input.load_end && make_room(output)) {
        output.write_pos =
            drop_crs_into(input.fast_path, output.write_pos, block_end(output), data, input.load_end, stop);
        if (data == input.load_end) break;
        if (*data == stop) {
            input.read_pos = data;
            input.read_end = data + 1;
            return true;
        }
        if (*data == CTRL_Z) {
            input.at_end = true;
            input.load_end = data;
        }
    }
    input.read_pos = input.read_end = data;
    return false;
}

}  // namespace

bool move_until(MailboxStream& input, MailboxStream& output, char8_t stop)
{
    for (;;) {
        bool one_pass = in_one_pass(input, output, stop);
        if (one_pass && input.text && input.read_pos == input.read_end) {
            // A text load goes untranslated to the one pass.
            if (input.read_end != input.load_end) {
                if (move_dropping_crs(input, output, stop)) return true;
            } else if (!load_block(input)) {
                return false;
            }
            continue;
        }
        if (!fill_window(input)) return false;
        if (one_pass && !input.text) {
            if (move_adding_crs(input, output, stop)) return true;
            continue;
        }
        // A span of the window at a time: memchr finds its end, and
        // write_span stores it.
        const char8_t* start = input.read_pos;
        auto size = static_cast<std::size_t>(input.read_end - start);
        const void* found = std::memchr(start, stop, size);
        if (found) size = static_cast<std::size_t>(static_cast<const char8_t*>(found) - start);
        input.read_pos = start + size;
        if (size > 0) write_span(output, start, size);
        if (found) return true;
    }
}

int copy_until(MailboxStream& input, MailboxStream& output, char8_t stop) noexcept
{
    return move_until(input, output, stop) ? *input.read_pos++ : END_OF_INPUT;
}

std::uint64_t count_and_skip(MailboxStream& input, char8_t byte)
{
    std::uint64_t count = 0;
    for (;;) {
        if (input.text && input.read_pos == input.read_end && byte != CR && byte != CTRL_Z) {
            // A text load is taken as the host gave it, so that it stays
            // untranslated for the one pass: its CRs dropped on the way; a
            // 0x1A is another byte, and the next look ends the input there.
            if (input.read_end == input.load_end) {
                if (!load_block(input)) return count;
                continue;
            }
            const char8_t* next = input.read_end;
            for (; next != input.load_end && (*next == byte || *next == CR); ++next) count += *next == byte;
            input.read_pos = input.read_end = next;
            if (next != input.load_end) return count;
            continue;
        }
        if (!fill_window(input)) return count;
        const char8_t* start = input.read_pos;
        const char8_t* next = start;
        while (next != input.read_end && *next == byte) ++next;
        count += static_cast<std::uint64_t>(next - start);
        input.read_pos = next;
        if (next != input.read_end) return count;
    }
}

int peek_slowly(MailboxStream& stream)
{
    if (!stream.text) return fill_window(stream) ? *stream.read_pos : END_OF_INPUT;
    // A text load is looked at as the host gave it, so that it stays
    // untranslated for the one pass: CRs passed over, a 0x1A the end.
    // Every text load arrives with nothing ready (`read_end` at its start).
    for (;;) {
        const char8_t* next = stream.read_end;
        while (next != stream.load_end && *next == CR) ++next;
        stream.read_pos = stream.read_end = next;
        if (next != stream.load_end) {
            if (*next != CTRL_Z) return *next;
            stream.at_end = true;
            stream.load_end = next;
            return END_OF_INPUT;
        }
        if (!load_block(stream)) return END_OF_INPUT;
    }
}

int overflow_stream(MailboxStream& stream, int byte) noexcept
{
    if (!ready_to_write(stream)) return -1;
    const auto stored = static_cast<char8_t>(byte);
    bool taken = store(stream, &stored, &stored + 1);
    reopen_fast_path(stream);
    return taken ? byte & 0xFF : -1;
}

void write_span(MailboxStream& stream, const char8_t* data, std::size_t count) noexcept
{
    if (!ready_to_write(stream)) return;
    store(stream, data, data + count);
    reopen_fast_path(stream);
}

RawWindow take_raw_window(MailboxStream& stream) { return {stream.read_pos, stream.load_end}; }

RawWindow next_raw_window(MailboxStream& stream)
{
    if (!load_block(stream)) return {nullptr, nullptr};
    return {stream.read_pos, stream.load_end};
}

void give_back_raw_window(MailboxStream& stream, const char8_t* at, const char8_t* end, bool ended)
{
    stream.read_pos = at;
    stream.load_end = end;
    stream.read_end = stream.text ? at : end;
    if (ended) stream.at_end = true;
}

BlockRoom take_block_room(MailboxStream& stream) { return {stream.write_pos, block_end(stream)}; }

void give_back_block_room(MailboxStream& stream, char8_t* at)
{
    stream.write_pos = at;
    reopen_fast_path(stream);
}

void put_bytes(MailboxStream& stream, const char8_t* data, std::size_t count)
{
    store_binary(stream, data, data + count);
    reopen_fast_path(stream);
}

std::size_t straight_room(const MailboxStream& stream, const char8_t* stored_to)
{
    if (stream.failed || stored_to != stream.write_start) return 0;
    return static_cast<std::size_t>(block_end(stream) - stream.write_start);
}

void write_straight(MailboxStream& stream, const char8_t* data, std::size_t count)
{
    PRECONDITION_CHECK(!stream.failed &&
                       count == static_cast<std::size_t>(block_end(stream) - stream.write_start));
    // The write-out's window over the caller's bytes for this once: it only
    // reads them, and starts the window over the block again after them.
    stream.write_start = const_cast<char8_t*>(data);
    stream.write_pos = stream.write_start + count;
    write_out(stream);  // which starts the window again, or closes it after a failure
}

bool flush_stream(MailboxStream& stream)
{
    bool written = write_out(stream);
    reopen_fast_path(stream);
    return written;
}
