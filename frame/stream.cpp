// Opening and closing mailbox streams, the console streams, and the list
// of the streams still open that the process exit writes out.

#include "file_policy.hpp"
#include "stream_internal.hpp"

#include <new>

namespace {

MailboxStream* open_streams = nullptr;

// A block starts on a page of its own.  The kernel copies to and from it
// with string instructions, which on some processors run at a fraction of
// their speed into a buffer that is not so aligned.
constexpr std::align_val_t BLOCK_ALIGNMENT{platform::BLOCK_ALIGNMENT};

// A console stream's block: the 512 bytes in which DOS buffered a
// standard output redirected to a file.  A console on a character device
// is line-buffered, so a line never waits in it.
constexpr std::size_t CONSOLE_BLOCK_SIZE = 512;
MailboxStream consoles[2];
char8_t console_blocks[2][CONSOLE_BLOCK_SIZE];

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

void unlink_open(MailboxStream* stream)
{
    if (stream->previous_open)
        stream->previous_open->next_open = stream->next_open;
    else
        open_streams = stream->next_open;
    if (stream->next_open) stream->next_open->previous_open = stream->previous_open;
}

}  // namespace

MailboxStream* open_stream(const char* path, const char* mode, std::size_t block_size, FastPath fast_path)
{
    ModeRequest request = parse_mode(mode);
    if (!request.valid) return nullptr;
    platform::FileFacts facts;
    platform::FileHandle handle = files::open(path, purpose_of(request), facts);
    if (handle == platform::NO_FILE) return nullptr;

    std::size_t capacity = block_size > 0 ? block_size : 1;
    auto* stream = new (std::nothrow) MailboxStream;
    auto* block = static_cast<char8_t*>(::operator new(capacity, BLOCK_ALIGNMENT, std::nothrow));
    if (!stream || !block) {
        delete stream;
        ::operator delete(block, BLOCK_ALIGNMENT);
        platform::close_file(handle);
        return nullptr;
    }
    stream->block = block;
    stream->capacity = capacity;
    stream->handle = handle;
    stream->facts = facts;
    stream->can_read = !request.appends;
    stream->can_write = request.appends || request.plus;
    stream->text = request.text;
    stream->line_buffered = files::line_buffered(facts.kind);
    stream->fast_path = fast_path;
    if (request.appends) start_writing(*stream, facts.size);

    stream->next_open = open_streams;
    if (open_streams) open_streams->previous_open = stream;
    open_streams = stream;
    return stream;
}

int close_stream(MailboxStream* stream)
{
    if (!stream) return -1;
    bool written = flush_stream(*stream);
    bool closed = platform::close_file(stream->handle) == 0;
    unlink_open(stream);
    ::operator delete(stream->block, BLOCK_ALIGNMENT);
    delete stream;
    return written && closed ? 0 : -1;
}

MailboxStream* attach_console(platform::Console which)
{
    platform::FileKind kind;
    platform::FileHandle handle = platform::console_handle(which, kind);
    if (handle == platform::NO_FILE) return nullptr;
    auto index = which == platform::Console::standard_output ? 0 : 1;
    MailboxStream& stream = consoles[index];
    stream = MailboxStream{};  // a failure of an earlier run stays there
    stream.block = console_blocks[index];
    stream.capacity = CONSOLE_BLOCK_SIZE;
    stream.handle = handle;
    stream.can_write = true;
    stream.text = platform::CONSOLE_TEXT_MODE;
    stream.line_buffered = files::line_buffered(kind);
    start_writing(stream, 0);
    return &stream;
}

void close_open_streams()
{
    while (open_streams) close_stream(open_streams);
}

bool same_file(const MailboxStream& one, const MailboxStream& other)
{
    return files::same_file(one.facts, other.facts);
}
