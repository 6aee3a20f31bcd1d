// The platform layer over the DOS services, for DOS 3.3 and later on a 386
// or later.  Every service goes through the call table of dos_calls.hpp.
//
// DOS has no append mode, so an appending file is moved to its end before
// every write; it has no inodes, so a file is known by its canonical name
// (TRUENAME), which is the same for every name of a local file.  A write
// of no bytes would cut the file off at the current place, so none is ever
// made.  NUL is an empty file to read, as on MS-DOS: FreeDOS and DOSBox
// fill every read of it instead, and an input that never ends would fill
// the output's disk.

#include "dos_calls.hpp"
#include "platform.hpp"

namespace platform {

namespace {

using namespace dos;

// What DOS does not keep for a handle: whether it appends, and whether it
// is NUL, whose reads end at once.  Handles are small numbers; a few are
// open at a time.
constexpr int SLOTS = 8;
struct Slot {
    FileHandle handle = NO_FILE;
    bool appends = false;
    bool null_device = false;
};
Slot slots[SLOTS];

Slot* slot_of(FileHandle handle)
{
    for (Slot& slot : slots)
        if (slot.handle == handle) return &slot;
    return nullptr;
}

std::uint16_t dos_handle(FileHandle file) { return static_cast<std::uint16_t>(file); }

FileKind kind_of(Result information)
{
    if (information.failed) return FileKind::unknown;
    return information.value & IS_CHARACTER_DEVICE ? FileKind::character_device : FileKind::disk;
}

bool is_null_device(Result information)
{
    constexpr std::uint32_t NUL = IS_CHARACTER_DEVICE | IS_NULL_DEVICE;
    return !information.failed && (information.value & NUL) == NUL;
}

// The canonical name of `path`; a length of 0 when DOS cannot give it.
FileIdentity identity_of(const char* path)
{
    static_assert(IDENTITY_SIZE >= CANONICAL_NAME_SIZE);
    FileIdentity identity;
    char* name = reinterpret_cast<char*>(identity.bytes);
    if (dos_calls.truename(path, name).failed) return FileIdentity{};
    while (identity.length < CANONICAL_NAME_SIZE && name[identity.length] != '\0') ++identity.length;
    return identity;
}

}  // namespace

FileHandle open_file(const char* path, OpenFor purpose, FileFacts& facts)
{
    Slot* slot = slot_of(NO_FILE);
    if (!slot) return NO_FILE;
    bool appends = purpose == OpenFor::appending;
    std::uint8_t access = appends ? 1 : purpose == OpenFor::updating ? 2 : 0;
    Result opened = dos_calls.open(path, access);
    // Only a file that is not there is created, by the call that fails
    // rather than empty one that is (3Ch would).
    if (opened.failed && appends && opened.value == FILE_NOT_FOUND) opened = dos_calls.create_new(path);
    if (opened.failed) return NO_FILE;
    FileHandle handle = opened.value;
    Result information = dos_calls.device_information(dos_handle(handle));
    *slot = {handle, appends, is_null_device(information)};

    // DOS opens no folder, so a handle is a disk file or a device.  The
    // size of an appending file is where its end is.
    facts.kind = kind_of(information);
    if (facts.kind == FileKind::disk) {
        if (appends) {
            Result end = dos_calls.seek_end(dos_handle(handle));
            if (end.failed) facts.kind = FileKind::unknown;
            facts.size = end.failed ? 0 : end.value;
        }
        facts.identity = identity_of(path);
    }
    return handle;
}

std::ptrdiff_t read_file(FileHandle file, void* data, std::size_t count)
{
    Slot* slot = slot_of(file);
    if (slot && slot->null_device) return 0;
    if (count > 0xFFF0) count = 0xFFF0;
    Result got = dos_calls.read(dos_handle(file), data, static_cast<std::uint16_t>(count));
    return got.failed ? -1 : static_cast<std::ptrdiff_t>(got.value);
}

std::ptrdiff_t write_file(FileHandle file, const void* data, std::size_t count)
{
    if (count == 0) return -1;  // never a write of nothing
    if (count > 0xFFF0) count = 0xFFF0;
    Slot* slot = slot_of(file);
    if (slot && slot->appends && dos_calls.seek_end(dos_handle(file)).failed) return -1;
    Result put = dos_calls.write(dos_handle(file), data, static_cast<std::uint16_t>(count));
    // A short write is a full disk: the caller goes on, and the next write
    // takes nothing.
    return put.failed || put.value == 0 ? -1 : static_cast<std::ptrdiff_t>(put.value);
}

int close_file(FileHandle file)
{
    if (Slot* slot = slot_of(file)) *slot = Slot{};
    return dos_calls.close(dos_handle(file)).failed ? -1 : 0;
}

FileHandle console_handle(Console which, FileKind& kind)
{
    FileHandle handle = which == Console::standard_output ? 1 : 2;
    kind = kind_of(dos_calls.device_information(dos_handle(handle)));
    return handle;
}

void prepare_process() { dos_calls.fail_critical_errors(); }

void exit_process(int status)
{
    dos_calls.exit(static_cast<std::uint8_t>(status & 0xFF));
    __builtin_unreachable();
}

}  // namespace platform
