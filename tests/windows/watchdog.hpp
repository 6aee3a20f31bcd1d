// A time limit for a test that runs the frame in its own process: when
// the test has not ended in time, the process ends with a message, so
// that code that loops for ever shows as a red test in seconds rather
// than as a hang.
#pragma once

#include <windows.h>

#include <cstdio>

namespace test {

class Watchdog {
  public:
    explicit Watchdog(DWORD seconds) : milliseconds_(seconds * 1000)
    {
        thread_ = CreateThread(nullptr, 0, watch, this, 0, nullptr);
    }
    ~Watchdog()
    {
        SetEvent(ended_);
        WaitForSingleObject(thread_, INFINITE);
        CloseHandle(thread_);
        CloseHandle(ended_);
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

  private:
    static DWORD WINAPI watch(LPVOID self)
    {
        auto* dog = static_cast<Watchdog*>(self);
        if (WaitForSingleObject(dog->ended_, dog->milliseconds_) == WAIT_OBJECT_0) return 0;
        std::fprintf(stderr, "the test ran past its %lu seconds\n", dog->milliseconds_ / 1000);
        std::fflush(stderr);
        TerminateProcess(GetCurrentProcess(), 124);
        return 1;
    }
    DWORD milliseconds_;
    HANDLE ended_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE thread_ = nullptr;
};

}  // namespace test
