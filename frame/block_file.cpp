#include "block_file.hpp"

#include <new>

std::size_t block_size = DEFAULT_BLOCK_SIZE;

namespace {

// A block starts on a page of its own.  The kernel copies to and from it
// with string instructions, which on some processors run at a fraction of
// their speed into a buffer that is not so aligned.
constexpr std::align_val_t PAGE{4096};

}  // namespace

bool attach_file(BlockFile& file, platform::FileHandle handle, platform::FileKind kind)
{
    std::size_t capacity = block_size > 0 ? block_size : 1;
    auto* block = static_cast<std::uint8_t*>(::operator new(capacity, PAGE, std::nothrow));
    if (!block) return false;
    file = BlockFile{handle, kind, block, capacity, 0, 0, false};
    return true;
}

std::ptrdiff_t fill_file(BlockFile& file)
{
    if (file.writing) {
        if (!flush_file(file)) return -1;
        file.writing = false;
    }
    if (file.start == file.end) {
        std::ptrdiff_t got = platform::read_file(file.handle, file.block, file.capacity);
        file.start = 0;
        file.end = got > 0 ? static_cast<std::size_t>(got) : 0;
        if (got < 0) return -1;
    }
    return static_cast<std::ptrdiff_t>(file.end - file.start);
}

std::size_t room_in_file(BlockFile& file)
{
    if (!file.writing) {
        // Read-ahead not yet taken is dropped: an appending file writes at
        // the end of the file whatever was read.
        file.start = file.end = 0;
        file.writing = true;
    }
    return file.capacity - file.end;
}

bool commit_to_file(BlockFile& file, std::size_t count)
{
    file.end += count;
    return file.end < file.capacity || flush_file(file);
}

bool flush_file(BlockFile& file)
{
    if (!file.writing) return true;
    bool ok = true;
    while (file.start < file.end) {
        std::ptrdiff_t put =
            platform::write_file(file.handle, file.block + file.start, file.end - file.start);
        if (put <= 0) {
            ok = false;
            break;
        }
        file.start += static_cast<std::size_t>(put);
    }
    file.start = file.end = 0;
    return ok;
}

int release_file(BlockFile& file)
{
    bool flushed = flush_file(file);
    int closed = platform::close_file(file.handle);
    ::operator delete(file.block, PAGE);
    file = BlockFile{};
    return flushed && closed == 0 ? 0 : -1;
}
