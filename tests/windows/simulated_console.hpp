// Console windows of the test's own making, given to the program through
// the Windows host's call table: GetStdHandle gives handles that the test
// made up, and GetFileType, GetConsoleMode, WriteConsoleW, WriteFile and
// CloseHandle answer for them as a console window or a character device
// would.  Every other handle goes to the system, so that the mailbox
// files of a run are real.  A headless Wine has no console window, so
// this is the only way the tests see what WriteConsoleW is given.
#pragma once

#include <windows.h>

#include <string>

namespace simulated {

// What a standard handle of the process is.
enum class Stream : unsigned char {
    console,  // a console window, written with WriteConsoleW
    device,   // a character device that is no console (NUL, COM1), written with WriteFile
    none,     // GetStdHandle gives null: a process started without a console
    invalid,  // GetStdHandle gives INVALID_HANDLE_VALUE: the stream was closed
};

// How a console window takes text.
struct Behaviour {
    DWORD units_per_call = 0;    // the most units one WriteConsoleW takes; 0: all it is given
    long failing_call = 0;       // the number of the one WriteConsoleW that fails; 0: none does
    bool takes_nothing = false;  // every WriteConsoleW succeeds and takes no unit
};

// One made-up window or device, and everything it was given, in order.
struct Window {
    Behaviour behaviour;
    std::wstring units;  // by WriteConsoleW
    std::string bytes;   // by WriteFile
    long calls = 0;      // of WriteConsoleW
};

// A console window refuses a count above this many units: the program
// never writes more than a block at once, and a larger count is a size
// gone wrong, whose units would be read from past the text.
inline constexpr DWORD MOST_UNITS = 32768;

// After this many calls of WriteConsoleW every call fails, so that a
// program that never stops writing ends all the same.
inline constexpr long CALL_LIMIT = 20000;

// Puts the made-up standard handles in place for its lifetime: standard
// output is `output`, standard error `error`, or with `one_handle` both
// are `output`'s window under one handle.
class Consoles {
  public:
    Consoles(Stream output, Stream error, bool one_handle = false, Behaviour output_behaviour = {},
             Behaviour error_behaviour = {});
    ~Consoles();  // the system's calls again
    Consoles(const Consoles&) = delete;
    Consoles& operator=(const Consoles&) = delete;

    Window& output() { return windows_[0]; }
    Window& error() { return one_handle_ ? windows_[0] : windows_[1]; }

    // Calls that no program should make: a write to no handle (null or
    // INVALID_HANDLE_VALUE), a close of a console stream, a console call
    // past CALL_LIMIT or with a count past MOST_UNITS.
    long stray_calls = 0;

  private:
    friend struct Calls;
    Stream streams_[2];
    bool one_handle_;
    Window windows_[2];
};

}  // namespace simulated
