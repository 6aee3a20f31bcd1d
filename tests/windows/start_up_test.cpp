// The Windows start-up when the block for the arguments cannot be had: the
// run ends with status 1 before the program, and shows nothing.

#include "support.hpp"

#include <gtest/gtest.h>

namespace {

TEST(StartUp, ShortOfMemoryEndsWithStatusOne)
{
    test::RunResult result = test::run(START_UP_RUNNER, {"in.elm", "out.box"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(test::show(result.output), "");
    EXPECT_EQ(test::show(result.error), "");
}

}  // namespace
