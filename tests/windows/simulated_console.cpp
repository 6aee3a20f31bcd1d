/*
 * Stands in for the system behind the call table: each substitute call looks its handle up with
 * index_of, answers from the recorded state when the handle is a made-up one, and otherwise mostly
 * passes the call on to the real system. The constructor of Consoles publishes the object through
 * `installed` and then points the table at the substitutes; the destructor undoes both. Whatever
 * is written gathers in the windows, for the test to read while the object lives.
 */
#include "windows/simulated_console.hpp"

#include "windows/windows_calls.hpp"

#include <stdexcept>

namespace simulated {

namespace {

// Handles no system gives out this early in a process: Windows and Wine
// number theirs up from 4, by 4.
HANDLE const MADE_UP[2] = {reinterpret_cast<HANDLE>(std::intptr_t{0x7A50}),
                           reinterpret_cast<HANDLE>(std::intptr_t{0x7A54})};

// The table holds plain functions with no room for an object, so they reach their state through
// this pointer, which is null outside a Consoles' lifetime.
Consoles* installed = nullptr;

}  // namespace

// The calls of the table, friends of the consoles they serve.
struct Calls {
    static const platform::SystemCalls& real() { return platform::REAL_SYSTEM_CALLS; }

    // The made-up stream under `handle`, or -1 for a handle of the system.
    static int index_of(HANDLE handle)
    {
        for (int i = 0; i < 2; ++i) {
            Stream kind = installed->streams_[i];
            // The kind is checked too, so a stream that is none or invalid never owns its made-up
            // value.
            if ((kind == Stream::console || kind == Stream::device) && handle == MADE_UP[i]) return i;
        }
        return -1;
    }

    static bool no_handle(HANDLE handle) { return handle == nullptr || handle == INVALID_HANDLE_VALUE; }

    static HANDLE WINAPI standard_handle(DWORD which)
    {
        int i = which == STD_OUTPUT_HANDLE ? 0 : which == STD_ERROR_HANDLE ? 1 : -1;
        if (i < 0) return real().standard_handle(which);
        // Standard error takes index 0 here, so both streams share one handle, one window and one
        // count of calls.
        if (i == 1 && installed->one_handle_) i = 0;
        switch (installed->streams_[i]) {
        case Stream::console:
        case Stream::device: return MADE_UP[i];
        case Stream::none: return nullptr;
        case Stream::invalid: return INVALID_HANDLE_VALUE;
        }
        return nullptr;
    }

    static DWORD WINAPI file_type(HANDLE file)
    {
        // A console and a device look alike here; console_mode is what tells them apart.
        return index_of(file) >= 0 ? FILE_TYPE_CHAR : real().file_type(file);
    }

    static BOOL WINAPI console_mode(HANDLE console, LPDWORD mode)
    {
        int i = index_of(console);
        if (i < 0) return real().console_mode(console, mode);
        if (installed->streams_[i] != Stream::console) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        *mode = ENABLE_PROCESSED_OUTPUT | ENABLE_WRAP_AT_EOL_OUTPUT;
        return TRUE;
    }

    static BOOL WINAPI write_console(HANDLE console, const VOID* text, DWORD count, LPDWORD put, LPVOID)
    {
        int i = index_of(console);
        // Unlike the other calls, this one never reaches the system: even a real handle is refused
        // and counted as stray.
        if (i < 0 || installed->streams_[i] != Stream::console) {
            ++installed->stray_calls;
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        Window& window = installed->windows_[i];
        const Behaviour& behaviour = window.behaviour;
        *put = 0;
        // The call is counted before the check, so refused calls count too: call 20000 may still
        // pass, call 20001 fails.
        if (++window.calls > CALL_LIMIT || count > MOST_UNITS) {
            ++installed->stray_calls;
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return FALSE;
        }
        // The first call is number 1, so a failing_call of 0 matches none.
        if (window.calls == behaviour.failing_call) {
            SetLastError(ERROR_GEN_FAILURE);
            return FALSE;
        }
        // With units_per_call 10, a count of 25 takes 10 units and still succeeds; a caller that
        // resumes needs calls of 10, 10 and 5.
        DWORD taken = behaviour.takes_nothing ? 0
                      : behaviour.units_per_call > 0 && behaviour.units_per_call < count
                          ? behaviour.units_per_call
                          : count;
        window.units.append(static_cast<const wchar_t*>(text), taken);
        *put = taken;
        return TRUE;
    }

    // A console window takes bytes too, in its code page; the program
    // gives a window none.
    static BOOL WINAPI write_file(HANDLE file, LPCVOID data, DWORD count, LPDWORD put,
                                  LPOVERLAPPED overlapped)
    {
        int i = index_of(file);
        if (i < 0) {
            if (no_handle(file)) {
                ++installed->stray_calls;
                SetLastError(ERROR_INVALID_HANDLE);
                return FALSE;
            }
            return real().write_file(file, data, count, put, overlapped);
        }
        installed->windows_[i].bytes.append(static_cast<const char*>(data), count);
        *put = count;
        return TRUE;
    }

    static BOOL WINAPI close_handle(HANDLE file)
    {
        if (index_of(file) < 0 && !no_handle(file)) return real().close_handle(file);
        ++installed->stray_calls;
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
};

Consoles::Consoles(Stream output, Stream error, bool one_handle, Behaviour output_behaviour,
                   Behaviour error_behaviour)
    : streams_{output, one_handle ? output : error}, one_handle_(one_handle)
{
    // Throwing before anything is changed leaves the first set in place, as the destructor does
    // not run for a failed constructor.
    if (installed) throw std::logic_error("one set of made-up consoles at a time");
    windows_[0].behaviour = output_behaviour;
    windows_[1].behaviour = error_behaviour;
    installed = this;
    platform::SystemCalls& calls = platform::system_calls;
    calls.standard_handle = Calls::standard_handle;
    calls.file_type = Calls::file_type;
    calls.console_mode = Calls::console_mode;
    calls.write_console = Calls::write_console;
    calls.write_file = Calls::write_file;
    calls.close_handle = Calls::close_handle;
}

Consoles::~Consoles()
{
    // Restores the whole table, including entries this class did not replace.
    platform::system_calls = platform::REAL_SYSTEM_CALLS;
    installed = nullptr;
}

}  // namespace simulated
