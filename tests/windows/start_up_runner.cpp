// start_up_runner [ARGUMENT...]
//
// The Windows start-up (frame/windows/entry.cpp) in a process that is
// short of memory, as one in a job with a memory limit, or given a command
// line as long as Windows allows, may be: every allocation that may fail
// does.  The start-up then ends with status 1 and runs no program.  Were
// it to go on, this program would say so and end with status 3.

#include <cstdio>
#include <new>

void* operator new(std::size_t, const std::nothrow_t&) noexcept { return nullptr; }

int program_main(int, char**)
{
    std::fputs("the program ran\n", stdout);
    return 3;
}
