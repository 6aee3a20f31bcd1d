// The conversion table through the streams in this process, on each fast
// path, with every block size from one byte up to past the whole input, and the sizes
// around a 512-byte load and a 64 KiB block: the spans that the filters
// move are then cut at every place, and so are the write-outs, also where
// the first one is cut to end at a block of an existing output.

#include "catalogue/conversions.hpp"
#include "fast_path_tests.hpp"
#include "mailbox_support.hpp"
#include "merisk_profile.hpp"
#include "support.hpp"
#include "tolvane_profile.hpp"

#include <gtest/gtest.h>

#include <set>

namespace {

using test::bytes;
using test::show;

// Every size up to two past the input, where the input is short; a
// sample below that where it is long.  And always the sizes around the
// 512-byte load and the 64 KiB block.
std::set<std::size_t> block_sizes_for(std::size_t input_size)
{
    std::set<std::size_t> sizes = {511, 512, 513, 4096, 65535, DEFAULT_BLOCK_SIZE};
    if (input_size <= 1000) {
        for (std::size_t size = 1; size <= input_size + 2; ++size) sizes.insert(size);
    } else {
        sizes.insert({1, 2, 3, 7, 16, 17, 63, 64, 65, 1000, 32767, 32768, 40001});
    }
    return sizes;
}

void check_every_block_size(const ConverterProfile& profile, const cases::Case& row, const char* earlier,
                            FastPath path)
{
    static test::ScratchDir dir;
    const std::string input = bytes(row.input);
    const std::string want = bytes(row.appended);
    const std::string before = earlier ? bytes(earlier) : "";
    for (std::size_t size : block_sizes_for(input.size())) {
        std::optional<std::string> got = support::convert(profile, input, earlier ? before.c_str() : nullptr,
                                                          dir / "in", dir / "out", size, path);
        ASSERT_TRUE(got) << row.name << ", blocks of " << size;
        ASSERT_EQ(show(*got), show(want))
            << profile.command_name << ": " << row.name << ", blocks of " << size
            << (earlier ? " (existing output)" : " (new output)") << ", " << name_of(path) << " path";
    }
}

using EveryBlockSize = OnEachFastPath;

TEST_P(EveryBlockSize, ElmToWaffle)
{
    for (const auto& row : cases::TOLVANE_NEW) check_every_block_size(TOLVANE_PROFILE, row, nullptr, path());
    for (const auto& row : cases::TOLVANE_EXISTING) {
        check_every_block_size(TOLVANE_PROFILE, row, cases::EARLIER_WAFFLE, path());
        check_every_block_size(TOLVANE_PROFILE, row, "", path());
    }
}

TEST_P(EveryBlockSize, WaffleToElm)
{
    for (const auto& row : cases::MERISK) {
        check_every_block_size(MERISK_PROFILE, row, nullptr, path());
        check_every_block_size(MERISK_PROFILE, row, cases::EARLIER_ELM, path());
    }
}

ON_EACH_FAST_PATH(EveryBlockSize);

}  // namespace
