// Checks of the fast paths' bounds and preconditions: every load stays
// within the bytes a step may read, every store within the room it may
// write, and what a step assumes of its arguments holds.  The margins that
// keep the loads and stores in bounds (the read-ahead of a chunk, the room
// of one chunk's steps) are derived in code from what each step reads and
// stores; the checks show, in the test builds (TOLVANE_BOUND_CHECKS), that
// the derivation holds on every row of the tests: a margin cut too small
// stops the run at the first load or store past it.  In the release builds
// they cost nothing.
#pragma once

#ifdef TOLVANE_BOUND_CHECKS
#include <cstdio>
// Says what broke, on standard error, and stops at once.
#define TOLVANE_CHECK(holds, what)                                                                          \
    (static_cast<bool>(holds) ? static_cast<void>(0)                                                        \
                              : (static_cast<void>(std::fprintf(stderr, "%s:%d: %s broken: %s\n", __FILE__, \
                                                                __LINE__, what, #holds)),                   \
                                 __builtin_trap()))
#else
// Not evaluated, but the names in it count as used.
#define TOLVANE_CHECK(holds, what) static_cast<void>(sizeof(holds))
#endif

#define BOUND_CHECK(holds) TOLVANE_CHECK(holds, "bound")
#define PRECONDITION_CHECK(holds) TOLVANE_CHECK(holds, "precondition")

// Where a step may read and store: the end of the bytes it may read and
// the end of the room it may write, which the checks hold it to.
struct Reach {
    const char8_t* read_end;
    char8_t* write_end;
};
