// The DOS call table of the DOS build: each service through INT 21h.

#include "int21.hpp"
#include "dos_calls.hpp"

namespace platform::dos {

namespace {

Result result_of(const Registers& out) { return {out.ax, out.carry}; }

std::uint16_t function(std::uint16_t number, std::uint8_t low = 0)
{
    return static_cast<std::uint16_t>(number << 8 | low);
}

Result call_open(const char* path, std::uint8_t access)
{
    return result_of(int21({.ax = function(0x3D, access), .dx = offset_of(path)}));
}

Result call_create_new(const char* path)
{
    return result_of(int21({.ax = function(0x5B), .cx = 0, .dx = offset_of(path)}));
}

Result call_read(std::uint16_t handle, void* data, std::uint16_t count)
{
    return result_of(int21({.ax = function(0x3F), .bx = handle, .cx = count, .dx = offset_of(data)}));
}

Result call_write(std::uint16_t handle, const void* data, std::uint16_t count)
{
    return result_of(int21({.ax = function(0x40), .bx = handle, .cx = count, .dx = offset_of(data)}));
}

Result call_seek_end(std::uint16_t handle)
{
    Registers out = int21({.ax = function(0x42, 2), .bx = handle});
    return {out.carry ? out.ax : std::uint32_t{out.dx} << 16 | out.ax, out.carry};
}

Result call_close(std::uint16_t handle) { return result_of(int21({.ax = function(0x3E), .bx = handle})); }

Result call_device_information(std::uint16_t handle)
{
    Registers out = int21({.ax = function(0x44, 0), .bx = handle});
    return {out.carry ? out.ax : out.dx, out.carry};
}

Result call_truename(const char* path, char* canonical)
{
    return result_of(int21({.ax = function(0x60), .si = offset_of(path), .di = offset_of(canonical)}));
}

// Critical errors (a drive not ready, a write-protected disk) fail the
// call instead of asking "Abort, Retry, Fail?" of a user who may not be
// there.  DOS puts the vector back when the program ends.
extern "C" void fail_critical_error();
asm(".text\n"
    "fail_critical_error:\n"
    "    movb $3, %al\n"
    "    iret\n");

void call_fail_critical_errors()
{
    int21({.ax = function(0x25, 0x24), .dx = offset_of(reinterpret_cast<const void*>(fail_critical_error))});
}

void call_exit(std::uint8_t status)
{
    int21({.ax = function(0x4C, status)});
    __builtin_unreachable();
}

}  // namespace

DosCalls dos_calls = {call_open,
                      call_create_new,
                      call_read,
                      call_write,
                      call_seek_end,
                      call_close,
                      call_device_information,
                      call_truename,
                      call_fail_critical_errors,
                      call_exit};

}  // namespace platform::dos
