// A mailbox larger than 4 GiB as the output, where a 32-bit size or
// offset would wrap, on every host.  The earlier mailbox is sparse, so it
// costs neither disk nor time to make.

#include "programs.hpp"
#include "support.hpp"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

using test::bytes;

class LargeOutput : public testing::TestWithParam<const test::Program*> {};

// An earlier mailbox past 4 GiB: the conversion lands after its end, and
// to tolvane it is an output that existed, so the first run is dropped.
TEST_P(LargeOutput, ConversionLandsAfterItsEnd)
{
    const test::Program& program = *GetParam();
    test::ScratchDir dir;
    const std::uint64_t earlier = test::FOUR_GIB + 12345;  // past 4 GiB, and on no block boundary
    std::string input = bytes(test::SMALL_MAILBOX);
    const std::string& appended = program.appends_to_existing;
    if (test::hard_file_size_limit() < earlier + test::RUN_FILE_SIZE_FLOOR)
        GTEST_SKIP() << "files may grow to " << test::hard_file_size_limit()
                     << " bytes here (the hard RLIMIT_FSIZE), not past 4 GiB";
    test::write_file(dir / "in", input);
    test::make_sparse(dir / "out", "", earlier - 1, "X");

    auto result = test::run(program.path, {dir / "in", dir / "out"});
    EXPECT_EQ(result.status, 0) << result.error;
    EXPECT_EQ(test::size_of(dir / "out"), earlier + appended.size());
    EXPECT_EQ(test::show(test::read_at(dir / "out", earlier - 1, appended.size() + 1)),
              test::show("X" + appended))
        << "the earlier last byte, then the conversion";
    EXPECT_EQ(test::read_at(dir / "out", 0, 16), std::string(16, '\0')) << "the earlier start is unchanged";
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, LargeOutput, testing::Values(&test::tolvane(), &test::merisk()),
                         [](const auto& info) { return std::string(info.param->name); });

}  // namespace
