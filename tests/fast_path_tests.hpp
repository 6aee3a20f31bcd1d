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

inline std::string fast_path_name(const testing::TestParamInfo<FastPath>& info)
{
    return name_of(info.param);
}

// Instantiates the tests of `suite` (a TEST_P suite over OnEachFastPath)
// for every path.
#define ON_EACH_FAST_PATH(suite) \
    INSTANTIATE_TEST_SUITE_P(Path, suite, testing::ValuesIn(EVERY_FAST_PATH), fast_path_name)
