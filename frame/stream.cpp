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

platform::OpenFor purpose_of(const ModeRequest& request)
{
    if (request.appends)
        return request.plus ? platform::OpenFor::reading_appending : platform::OpenFor::appending;
    return request.plus ? platform::OpenFor::updating : platform::OpenFor::reading;
}

// One allocation holds the stream and its buffer, so that a stream that
// could not get its buffer never exists.
struct StreamBlock {
    MailboxStream stream;
    char8_t buffer[STREAM_BUFFER_SIZE + 1];  // the last byte for the mark after a full window
};

MailboxStream* make_stream(int fd, const platform::FileIdentity& identity)
{
    auto* block = new (std::nothrow) StreamBlock;
    if (!block) return nullptr;
    if (!platform::attach_file(block->stream.file, fd, identity)) {
        delete block;
        return nullptr;
    }
    block->stream.buffer = block->buffer;
    block->stream.line_buffered = identity.kind == platform::FileKind::character_device;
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
    platform::FileIdentity identity;
    int fd = platform::open_descriptor(path, purpose_of(request), &identity);
    if (fd < 0) return nullptr;
    MailboxStream* stream = make_stream(fd, identity);
    if (!stream) {
        platform::close_descriptor(fd);
        return nullptr;
    }
    stream->can_read = !request.appends || request.plus;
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
    bool released = platform::release_file(stream->file) == 0;
    unlink_open(stream);
    free_stream(stream);
    return written && released ? 0 : -1;
}

MailboxStream* attach_console(int fd)
{
    platform::FileIdentity identity;
    platform::identify_descriptor(fd, identity);
    MailboxStream* stream = make_stream(fd, identity);
    if (stream) {
        stream->can_write = true;
        stream->text = false;  // console lines end in the host's line end
    }
    return stream;
}

void close_open_streams()
{
    while (open_streams) close_stream(open_streams);
}

int open_handle(const char* path)
{
    return platform::open_descriptor(path, platform::OpenFor::probing, nullptr);
}

int close_handle(int handle) { return handle < 0 ? -1 : platform::close_descriptor(handle); }

bool same_file(const MailboxStream& one, const MailboxStream& other)
{
    const auto& a = one.file.identity;
    const auto& b = other.file.identity;
    return a.kind == platform::FileKind::regular && b.kind == platform::FileKind::regular &&
           a.device == b.device && a.inode == b.inode;
}
