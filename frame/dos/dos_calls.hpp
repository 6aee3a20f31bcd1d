// The DOS host's own header: the DOS services it uses, behind one table so
// that a test can make any of them fail.  The DOS build fills the table
// with INT 21h (int21.cpp); the tests fill it with a DOS simulated over a
// folder of the build machine, so that the host's logic runs, and fails,
// in the ordinary test run.  Production code never changes the table.
#pragma once

#include <cstdint>

namespace platform::dos {

// What a DOS call gives: the value it returns (AX, or DX:AX for a file
// position), or, with `failed` (the carry flag), the DOS error code.
struct Result {
    std::uint32_t value = 0;
    bool failed = false;
};

// The error codes the host looks at.
constexpr std::uint32_t FILE_NOT_FOUND = 2;
constexpr std::uint32_t ACCESS_DENIED = 5;
// What a call gives when a critical error (a drive not ready, a
// write-protected disk) was failed by the handler the host installs.
constexpr std::uint32_t FAILED_BY_CRITICAL_HANDLER = 83;

// The device information bit of a character device, and, of a character
// device only, the bit of the null device NUL (of a disk file, the low
// bits are its drive).
constexpr std::uint32_t IS_CHARACTER_DEVICE = 0x80;
constexpr std::uint32_t IS_NULL_DEVICE = 0x04;

// The size of the buffer TRUENAME fills.
constexpr std::uint16_t CANONICAL_NAME_SIZE = 128;

struct DosCalls {
    Result (*open)(const char* path, std::uint8_t access);  // 3Dh: 0 read, 1 write, 2 both
    Result (*create_new)(const char* path);                 // 5Bh: an ordinary file that is not there yet
    Result (*read)(std::uint16_t handle, void* data, std::uint16_t count);         // 3Fh
    Result (*write)(std::uint16_t handle, const void* data, std::uint16_t count);  // 40h
    Result (*seek_end)(std::uint16_t handle);               // 4202h: the position, the size
    Result (*close)(std::uint16_t handle);                  // 3Eh
    Result (*device_information)(std::uint16_t handle);     // 4400h: DX
    Result (*truename)(const char* path, char* canonical);  // 60h: CANONICAL_NAME_SIZE bytes
    void (*fail_critical_errors)();                         // 25h: the INT 24h handler
    void (*exit)(std::uint8_t status);                      // 4Ch: never returns
};
extern DosCalls dos_calls;

}  // namespace platform::dos
