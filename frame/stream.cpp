// Opening and closing mailbox streams, and the list of the streams still
// open that the process exit writes out.

#include "stream_internal.hpp"

#include <new>

namespace {

MailboxStream* open_streams = nullptr;

struct ModeRequest {
    bool valid = false;
    bool appends = false;
    bool plus = false;  // read and write access
    bool text = true;
};

// The mode string: "r" (read an existing file from its start) or "a"
// (append, creating a missing file).  A "+" as the second character, or as
// the third after "t" or "b", gives read and write access.  The translation
// letter is the character after the first letter and its "+": "b" is
// binary, "t" text, anything else (the end included) the default, text.
// Later characters are ignored.
ModeRequest parse_mode(const char* mode)
{
    ModeRequest request;
    if (!mode || (mode[0] != 'r' && mode[0] != 'a')) return request;
    request.valid = true;
    request.appends = mode[0] == 'a';
    char second = mode[1];
    char third = second ? mode[2] : '\0';
    request.plus = second == '+' || ((second == 't' || second == 'b') && third == '+');
    char translation = second == '+' ? third : second;
    request.text = translation != 'b';
    return request;
}

// An appending stream is opened for writing alone, "+" or not: nothing
// ever reads an output, and read access would make a FIFO its own reader
// and refuse a file that may be written but not read.
platform::OpenFor purpose_of(const ModeRequest& request)
{
    if (request.appends) return platform::OpenFor::appending;
    return request.plus ? platform::OpenFor::updating : platform::OpenFor::reading;
}

// One allocation holds the stream and its buffer, so that a stream that
// could not get its buffer never exists.
struct StreamBlock {
    MailboxStream stream;
    char8_t buffer[STREAM_BUFFER_SIZE + 1];  // the last byte for the mark after a full window
};

MailboxStream* make_stream(platform::FileHandle handle, platform::FileKind kind)
{
    auto* block = new (std::nothrow) StreamBlock;
    if (!block) return nullptr;
    if (!attach_file(block->stream.file, handle, kind)) {
        delete block;
        return nullptr;
    }
    block->stream.buffer = block->buffer;
    block->stream.line_buffered = kind == platform::FileKind::character_device;
    return &block->stream;
}

void free_stream(MailboxStream* stream) { delete reinterpret_cast<StreamBlock*>(stream); }

void unlink_open(MailboxStream* stream)
{
    if (stream->previous_open)
        stream->previous_open->next_open = stream->next_open;
    else
        open_streams = stream->next_open;
    if (stream->next_open) stream->next_open->previous_open = stream->previous_open;
}

}  // namespace

MailboxStream* open_stream(const char* path, const char* mode)
{
    ModeRequest request = parse_mode(mode);
    if (!request.valid) return nullptr;
    platform::FileKind kind;
    platform::FileHandle handle = platform::open_file(path, purpose_of(request), kind);
    if (handle == platform::NO_FILE) return nullptr;
    MailboxStream* stream = make_stream(handle, kind);
    if (!stream) {
        platform::close_file(handle);
        return nullptr;
    }
    stream->can_read = !request.appends;
    stream->can_write = request.appends || request.plus;
    stream->text = request.text;
    stream->next_open = open_streams;
    if (open_streams) open_streams->previous_open = stream;
    open_streams = stream;
    return stream;
}

int close_stream(MailboxStream* stream)
{
    if (!stream) return -1;
    bool written = write_out(*stream);
    bool released = release_file(stream->file) == 0;
    unlink_open(stream);
    free_stream(stream);
    return written && released ? 0 : -1;
}

MailboxStream* attach_console(platform::Console which)
{
    platform::FileKind kind;
    platform::FileHandle handle = platform::console_handle(which, kind);
    if (handle == platform::NO_FILE) return nullptr;
    MailboxStream* stream = make_stream(handle, kind);
    if (stream) {
        stream->can_write = true;
        stream->text = platform::CONSOLE_TEXT_MODE;
    }
    return stream;
}

void close_open_streams()
{
    while (open_streams) close_stream(open_streams);
}

platform::FileHandle open_handle(const char* path)
{
    platform::FileKind kind;
    return platform::open_file(path, platform::OpenFor::probing, kind);
}

int close_handle(platform::FileHandle handle)
{
    return handle == platform::NO_FILE ? -1 : platform::close_file(handle);
}

bool same_file(const MailboxStream& one, const MailboxStream& other)
{
    return platform::same_file(one.file.handle, other.file.handle);
}
