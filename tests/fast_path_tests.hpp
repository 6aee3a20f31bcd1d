// Runs a test once on each fast path (vectors/fast_paths.hpp): AVX2, SSE2,
// NEON and the portable twin, so that every table holds for each.  A path
// the processor lacks is skipped, and the test output says so.
#pragma once

#include "vectors/fast_paths.hpp"

#include <gtest/gtest.h>

#include <string>

class OnEachFastPath : public testing::TestWithParam<FastPath> {
  protected:
    void SetUp() override
    {
        if (!can_take(GetParam())) GTEST_SKIP() << "this processor has no " << name_of(GetParam()) << " path";
    }
    static FastPath path() { return GetParam(); }
};

// Where a step called against its contract can be seen to stop the run:
// in a test build, which checks every precondition of the fast paths
// (vectors/bound_checks.hpp), with death tests, which run the call in a
// child process.  Empty there, otherwise why not: the reason a test skips
// with.  Under Wine, a death test would start the whole test program again
// for each call, and mingw's runtime shows the trap as a crash dialog.
inline std::string why_no_precondition_checks()
{
#if !defined(TOLVANE_BOUND_CHECKS)
    return "this build checks no precondition (TOLVANE_BOUND_CHECKS is off)";
#elif !GTEST_HAS_DEATH_TEST || defined(_WIN32)
    return "this host's GoogleTest has no death tests that run here";
#else
    // Each death test forks, and the child makes the call alone: the
    // "threadsafe" style would exec the test program again, which no
    // emulator of another processor (qemu-aarch64) can do without binfmt.
    return "";
#endif
}

inline std::string fast_path_name(const testing::TestParamInfo<FastPath>& info)
{
    return name_of(info.param);
}

// Instantiates the tests of `suite` (a TEST_P suite over OnEachFastPath)
// for every path.
#define ON_EACH_FAST_PATH(suite) \
    INSTANTIATE_TEST_SUITE_P(Path, suite, testing::ValuesIn(EVERY_FAST_PATH), fast_path_name)
