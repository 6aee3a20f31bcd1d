// The platform layer over the DOS file calls (INT 21h), for DOS 3.3 and
// later on a 386 or later.
//
// DOS has no append mode, so an appending file is moved to its end before
// every write; it has no inodes, so a file is known by its canonical name
// (TRUENAME), which is the same for every name of a local file.  A write
// of no bytes would cut the file off at the current place, so none is ever
// made.

#include "dos_calls.hpp"
#include "platform.hpp"

namespace platform {

namespace {

using namespace dos;

// What DOS does not keep for a handle: whether it appends, and its
// canonical name.  Handles are small numbers; a few are open at a time.
constexpr int SLOTS = 8;
constexpr int NAME_SIZE = 128;
struct Slot {
    FileHandle handle = NO_FILE;
    bool appends = false;
    bool named = false;
    char name[NAME_SIZE] = {};
};
Slot slots[SLOTS];

Slot* slot_of(FileHandle handle)
{
    for (Slot& slot : slots)
        if (slot.handle == handle) return &slot;
    return nullptr;
}

FileKind kind_of(FileHandle handle)
{
    Registers info = int21({.ax = DEVICE_INFORMATION, .bx = static_cast<std::uint16_t>(handle)});
    if (info.carry) return FileKind::other;
    return info.dx & IS_CHARACTER_DEVICE ? FileKind::character_device : FileKind::disk;
}

bool same_name(const char* one, const char* other)
{
    for (; *one && *one == *other; ++one, ++other) {
    }
    return *one == *other;
}

// Critical errors (a drive not ready, a write-protected disk) fail the
// call instead of asking "Abort, Retry, Fail?" of a user who may not be
// there.  DOS puts the vector back when the program ends.
extern "C" void fail_critical_error();
asm(".text\n"
    "fail_critical_error:\n"
    "    movb $3, %al\n"
    "    iret\n");

}  // namespace

const bool CONSOLE_TEXT_MODE = true;

FileHandle open_file(const char* path, OpenFor purpose, FileFacts& facts)
{
    Slot* slot = slot_of(NO_FILE);
    if (!slot) return NO_FILE;
    std::uint16_t access = purpose == OpenFor::appending ? 1 : purpose == OpenFor::updating ? 2 : 0;
    Registers opened = int21({.ax = static_cast<std::uint16_t>(OPEN | access), .dx = offset_of(path)});
    // Only a file that is not there is created: CREATE empties one that is.
    if (opened.carry && purpose == OpenFor::appending && opened.ax == FILE_NOT_FOUND)
        opened = int21({.ax = CREATE, .cx = 0, .dx = offset_of(path)});
    if (opened.carry) return NO_FILE;
    FileHandle handle = opened.ax;

    facts.kind = kind_of(handle);
    facts.size = 0;
    if (purpose == OpenFor::appending && facts.kind == FileKind::disk) {
        Registers end = int21({.ax = SEEK_END, .bx = opened.ax});
        if (!end.carry) facts.size = std::uint32_t{end.dx} << 16 | end.ax;
    }
    *slot = Slot{};
    slot->handle = handle;
    slot->appends = purpose == OpenFor::appending;
    Registers canonical = int21({.ax = TRUENAME, .si = offset_of(path), .di = offset_of(slot->name)});
    slot->named = !canonical.carry;
    return handle;
}

std::ptrdiff_t read_file(FileHandle file, void* data, std::size_t count)
{
    if (count > 0xFFF0) count = 0xFFF0;
    Registers got = int21({.ax = READ,
                           .bx = static_cast<std::uint16_t>(file),
                           .cx = static_cast<std::uint16_t>(count),
                           .dx = offset_of(data)});
    return got.carry ? -1 : got.ax;
}

std::ptrdiff_t write_file(FileHandle file, const void* data, std::size_t count)
{
    if (count == 0) return -1;  // never a write of nothing
    if (count > 0xFFF0) count = 0xFFF0;
    Slot* slot = slot_of(file);
    if (slot && slot->appends && int21({.ax = SEEK_END, .bx = static_cast<std::uint16_t>(file)}).carry)
        return -1;
    Registers put = int21({.ax = WRITE,
                           .bx = static_cast<std::uint16_t>(file),
                           .cx = static_cast<std::uint16_t>(count),
                           .dx = offset_of(data)});
    // A short write is a full disk: the caller goes on, and the next write
    // takes nothing.
    return put.carry || put.ax == 0 ? -1 : put.ax;
}

int close_file(FileHandle file)
{
    if (Slot* slot = slot_of(file)) slot->handle = NO_FILE;
    return int21({.ax = CLOSE, .bx = static_cast<std::uint16_t>(file)}).carry ? -1 : 0;
}

bool same_file(FileHandle one, FileHandle other)
{
    if (kind_of(one) != FileKind::disk || kind_of(other) != FileKind::disk) return false;
    const Slot* a = slot_of(one);
    const Slot* b = slot_of(other);
    if (!a || !b || !a->named || !b->named) return true;
    return same_name(a->name, b->name);
}

FileHandle console_handle(Console which, FileKind& kind)
{
    FileHandle handle = which == Console::standard_output ? 1 : 2;
    kind = kind_of(handle);
    return handle;
}

void prepare_process()
{
    int21({.ax = static_cast<std::uint16_t>(SET_VECTOR | 0x24),
           .dx = offset_of(reinterpret_cast<const void*>(fail_critical_error))});
}

void exit_process(int status)
{
    int21({.ax = static_cast<std::uint16_t>(EXIT | (status & 0xFF))});
    __builtin_unreachable();
}

}  // namespace platform
