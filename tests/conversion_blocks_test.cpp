// The conversion table through the streams in this process, on each fast
// path, with every block size from one byte up to past the whole input, and the sizes
// around a 512-byte load and a 64 KiB block: the spans that the filters
// move are then cut at every place, and so are the write-outs, also where
// the first one is cut to end at a block of an existing output.  The rows
// at chunk places stand, with every block size, at every place of a
// chunk against the window's end as well; the rows at the ends of a
// 64 KiB block take the sizes around it.

#include "catalogue/chunk_conversions.hpp"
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

// For the rows at chunk places: every size from two chunks to four, where
// the scans take whole chunks; the windows then end at every place of the
// first four chunks and at every other place of the next four, and each
// window after the first starts at every place of a chunk.  And a sample
// below, where each size cuts the row as it cuts a short one.
std::set<std::size_t> chunk_place_sizes()
{
    std::set<std::size_t> sizes = {
        1, 2, 3, 7, 16, 17, 31, 32, 33, 511, 512, 513, 4096, 65535, DEFAULT_BLOCK_SIZE};
    for (std::size_t size = 64; size <= 128; ++size) sizes.insert(size);
    return sizes;
}

// For the rows at the ends of a 64 KiB block: the sizes that put those
// ends one or two places off, and the sample of the long rows from two
// chunks up.  Blocks smaller than that cut a long row as they cut a long
// text, which the short rows do at every place.
std::set<std::size_t> block_end_sizes()
{
    return {63,   64, 65, 511, 512, 513, 1000, 4096, 32767, 32768, 40001, 65534, 65535, DEFAULT_BLOCK_SIZE,
            65537};
}

using EveryBlockSize = OnEachFastPath;

void check_blocks(const ConverterProfile& profile, const cases::Case& row, const char* earlier,
                  const std::set<std::size_t>& sizes)
{
    const FastPath path = EveryBlockSize::GetParam();
    static test::ScratchDir dir;
    const std::string input = bytes(row.input);
    const std::string want = bytes(row.appended);
    const std::string before = earlier ? bytes(earlier) : "";
    for (std::size_t size : sizes) {
        std::optional<std::string> got = support::convert(profile, input, earlier ? before.c_str() : nullptr,
                                                          dir / "in", dir / "out", size, path);
        ASSERT_TRUE(got) << row.name << ", blocks of " << size;
        // Shown only when they differ: a 64 KiB row shown at each size
        // would take longer than its conversion.
        if (*got != want)
            FAIL() << profile.command_name << ": " << row.name << ", blocks of " << size
                   << (earlier ? " (existing output)" : " (new output)") << ", " << name_of(path)
                   << " path\n  got  " << show(*got) << "\n  want " << show(want);
    }
}

void check_every_block_size(const ConverterProfile& profile, const cases::Case& row, const char* earlier)
{
    check_blocks(profile, row, earlier, block_sizes_for(bytes(row.input).size()));
}

void check_chunk_places(const ConverterProfile& profile, const cases::Case& row, const char* earlier)
{
    check_blocks(profile, row, earlier, chunk_place_sizes());
}

void check_block_ends(const ConverterProfile& profile, const cases::Case& row, const char* earlier)
{
    check_blocks(profile, row, earlier, block_end_sizes());
}

using Check = void (*)(const ConverterProfile&, const cases::Case&, const char*);

// tolvane's rows into a new output.
template <class Rows>
void elm_to_waffle(const Rows& rows, Check check)
{
    for (const auto& row : rows) check(TOLVANE_PROFILE, row, nullptr);
}

// tolvane's rows into an output with earlier mail and into an empty one.
template <class Rows>
void elm_to_waffle_existing(const Rows& rows, Check check)
{
    for (const auto& row : rows) {
        check(TOLVANE_PROFILE, row, cases::EARLIER_WAFFLE);
        check(TOLVANE_PROFILE, row, "");
    }
}

// merisk's rows into a new output, and into one with earlier mail.
template <class Rows>
void waffle_to_elm(const Rows& rows, Check check, const char* earlier)
{
    for (const auto& row : rows) check(MERISK_PROFILE, row, earlier);
}

TEST_P(EveryBlockSize, ElmToWaffle)
{
    elm_to_waffle(cases::TOLVANE_NEW, check_every_block_size);
    elm_to_waffle_existing(cases::TOLVANE_EXISTING, check_every_block_size);
}

TEST_P(EveryBlockSize, WaffleToElm)
{
    waffle_to_elm(cases::MERISK, check_every_block_size, nullptr);
    waffle_to_elm(cases::MERISK, check_every_block_size, cases::EARLIER_ELM);
}

// The long rows take a test for each output, so that they run side by
// side.
TEST_P(EveryBlockSize, ElmToWaffleAtChunkPlaces)
{
    elm_to_waffle(cases::TOLVANE_NEW_CHUNKS, check_chunk_places);
}

TEST_P(EveryBlockSize, ElmToWaffleAtChunkPlacesAfterEarlierMail)
{
    elm_to_waffle_existing(cases::TOLVANE_EXISTING_CHUNKS, check_chunk_places);
}

TEST_P(EveryBlockSize, WaffleToElmAtChunkPlaces)
{
    waffle_to_elm(cases::MERISK_CHUNKS, check_chunk_places, nullptr);
}

TEST_P(EveryBlockSize, WaffleToElmAtChunkPlacesAfterEarlierMail)
{
    waffle_to_elm(cases::MERISK_CHUNKS, check_chunk_places, cases::EARLIER_ELM);
}

TEST_P(EveryBlockSize, ElmToWaffleAtBlockEnds)
{
    elm_to_waffle(cases::TOLVANE_NEW_BLOCK_ENDS, check_block_ends);
    elm_to_waffle_existing(cases::TOLVANE_EXISTING_BLOCK_ENDS, check_block_ends);
}

TEST_P(EveryBlockSize, WaffleToElmAtBlockEnds)
{
    waffle_to_elm(cases::MERISK_BLOCK_ENDS, check_block_ends, nullptr);
    waffle_to_elm(cases::MERISK_BLOCK_ENDS, check_block_ends, cases::EARLIER_ELM);
}

ON_EACH_FAST_PATH(EveryBlockSize);

}  // namespace
