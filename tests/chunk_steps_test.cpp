// The DOS text rule over one chunk (vectors/text_by_vectors.hpp), on each
// vector path: the rows the steps' own comments work through, and the
// places a chunk has at its edges, written out as input bytes, the places
// of the bytes that matter (a digit a byte, byte 0 first), the count of
// the chunk's bytes that are text, and the bytes stored.  Each step may
// read and store only as far as it says past its text; in the test builds
// a load or store past that stops the run.  Rows longer than a path's
// chunk do not run on it.

#include "fast_path_tests.hpp"
#include "hex_bytes.hpp"
#include "text_mode.hpp"
#include "vectors/vectors.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using test::bytes;

// One path's chunk-level steps, each given the chunk's bytes at `from`.
struct Steps {
    unsigned width;
    unsigned stride;
    std::size_t (*adding)(char8_t* to, const char8_t* from, Mask lfs, unsigned count, const Reach& reach);
    std::size_t (*dropping)(char8_t* to, const char8_t* from, Mask crs, unsigned count, const Reach& reach);
    char8_t* (*moving)(char8_t* to, const char8_t* from, unsigned count, Mask dropped, Mask preceded,
                       char8_t added, const Reach& reach);
    std::size_t adding_reads_past, adding_stores_past;
    std::size_t dropping_reads_past, dropping_stores_past;
    std::size_t moving_reads_past, moving_stores_past;
};

// The steps of the width in namespace `width`, compiled with its target.
// The name is a namespace, which cannot stand in parentheses.
// NOLINTBEGIN(bugprone-macro-parentheses)
#define STEPS_OF(width, TARGET)                                                                            \
    namespace width##_steps                                                                                \
    {                                                                                                      \
        TARGET std::size_t adding(char8_t* to, const char8_t* from, Mask lfs, unsigned count,              \
                                  const Reach& reach)                                                      \
        {                                                                                                  \
            return width::copy_adding_crs(to, from, width::Bytes::load(from), lfs, count, reach);          \
        }                                                                                                  \
        TARGET std::size_t dropping(char8_t* to, const char8_t* from, Mask crs, unsigned count,            \
                                    const Reach& reach)                                                    \
        {                                                                                                  \
            return width::copy_dropping_crs(to, from, width::Bytes::load(from), crs, count, reach);        \
        }                                                                                                  \
        TARGET char8_t* moving(char8_t* to, const char8_t* from, unsigned count, Mask dropped,             \
                               Mask preceded, char8_t added, const Reach& reach)                           \
        {                                                                                                  \
            return width::copy_moving(to, from, width::Bytes::load(from), count, dropped, preceded, added, \
                                      reach);                                                              \
        }                                                                                                  \
        const Steps STEPS = {width::Bytes::WIDTH,                                                          \
                             width::Bytes::STRIDE,                                                         \
                             adding,                                                                       \
                             dropping,                                                                     \
                             moving,                                                                       \
                             width::ADDING_READS_PAST,                                                     \
                             width::ADDING_STORES_PAST,                                                    \
                             width::DROPPING_READS_PAST,                                                   \
                             width::DROPPING_STORES_PAST,                                                  \
                             width::MOVING_READS_PAST,                                                     \
                             width::MOVING_STORES_PAST};                                                   \
    }
// NOLINTEND(bugprone-macro-parentheses)

#if FAST_PATHS_X86
STEPS_OF(avx2, AVX2_TARGET)
STEPS_OF(sse2, )
#endif
#if FAST_PATHS_NEON
STEPS_OF(neon, )
#endif

const Steps* steps_of(FastPath path)
{
    switch (path) {
#if FAST_PATHS_X86
    case FastPath::avx2: return &avx2_steps::STEPS;
    case FastPath::sse2: return &sse2_steps::STEPS;
#endif
#if FAST_PATHS_NEON
    case FastPath::neon: return &neon_steps::STEPS;
#endif
    default: return nullptr;
    }
}

using ChunkSteps = OnEachFastPath;

// The mask of the places marked "1" in `places`, one digit a byte.
Mask mask_of(const std::string& places, const Steps& steps)
{
    Mask mask = 0;
    for (std::size_t place = 0; place < places.size(); ++place)
        if (places[place] == '1') mask |= Mask{1} << place * steps.stride;
    return mask;
}

// A chunk's bytes with room to read past them, the rest of the room a
// byte that no row has.
struct Source {
    std::vector<char8_t> buffer;
    Source(const std::string& input, std::size_t room) : buffer(input.size() + room, u8'Z')
    {
        std::copy(input.begin(), input.end(), buffer.begin());
    }
};

std::string stored(const std::vector<char8_t>& out, std::size_t count)
{
    return std::string(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(count));
}

struct TextRow {
    const char* what;
    const char* input;
    const char* places;
    const char* stored;
};

// A CR before each LF of the places.
const TextRow ADDING[] = {
    {"an LF among text", "61 62 0A 63 64", "00100", "61 62 0D 0A 63 64"},
    {"no LF", "61 62 63", "000", "61 62 63"},
    {"LFs first and last", "0A 61 62 0A", "1001", "0D 0A 61 62 0D 0A"},
    {"three LFs in a row", "0A 0A 0A 61", "1110", "0D 0A 0D 0A 0D 0A 61"},
    {"a chunk of 16, its last byte an LF", "61*15 0A", "0000000000000001", "61*15 0D 0A"},
    {"a chunk of 16 LFs", "0A*16", "1111111111111111", "0D0A*16"},
    {"a chunk of 16 without an LF", "61*16", "0000000000000000", "61*16"},
    {"a chunk of 32, LFs first and last", "0A 61*30 0A", "10000000000000000000000000000001",
     "0D 0A 61*30 0D 0A"},
};

// Without the CRs of the places.
const TextRow DROPPING[] = {
    {"a CR before an LF", "61 0D 0A 62", "0100", "61 0A 62"},
    {"no CR", "61 62", "00", "61 62"},
    {"CRs first and last", "0D 61 62 0D", "1001", "61 62"},
    {"three CRs in a row", "0D 0D 0D 0A", "1110", "0A"},
    {"a chunk of 16, its last byte a CR", "61*15 0D", "0000000000000001", "61*15"},
    {"a chunk of 16, its first two bytes CRs", "0D 0D 61*14", "1100000000000000", "61*14"},
    {"a chunk of 16 CRs", "0D*16", "1111111111111111", ""},
    {"a chunk of 32, CRs first and last", "0D 61*30 0D", "10000000000000000000000000000001", "61*30"},
};

TEST_P(ChunkSteps, AddingCrsStoresACrBeforeEachLf)
{
    const Steps* steps = steps_of(path());
    ASSERT_TRUE(steps);
    for (const TextRow& row : ADDING) {
        const std::string input = bytes(row.input);
        const std::string want = bytes(row.stored);
        const auto count = static_cast<unsigned>(input.size());
        if (count > steps->width) continue;
        Source from(input, steps->width + steps->adding_reads_past);
        std::vector<char8_t> out(want.size() + steps->adding_stores_past);
        const Reach reach = {from.buffer.data() + count + steps->adding_reads_past, out.data() + out.size()};
        std::size_t length =
            steps->adding(out.data(), from.buffer.data(), mask_of(row.places, *steps), count, reach);
        ASSERT_EQ(length, want.size()) << row.what;
        EXPECT_EQ(stored(out, length), want) << row.what;
    }
}

TEST_P(ChunkSteps, DroppingCrsKeepsEveryOtherByte)
{
    const Steps* steps = steps_of(path());
    ASSERT_TRUE(steps);
    for (const TextRow& row : DROPPING) {
        const std::string input = bytes(row.input);
        const std::string want = bytes(row.stored);
        const auto count = static_cast<unsigned>(input.size());
        if (count > steps->width) continue;
        Source from(input, steps->width + steps->dropping_reads_past);
        std::vector<char8_t> out(want.size() + steps->dropping_stores_past);
        const Reach reach = {from.buffer.data() + count + steps->dropping_reads_past,
                             out.data() + out.size()};
        std::size_t length =
            steps->dropping(out.data(), from.buffer.data(), mask_of(row.places, *steps), count, reach);
        ASSERT_EQ(length, want.size()) << row.what;
        EXPECT_EQ(stored(out, length), want) << row.what;
    }
}

// Without the bytes of `dropped`, with `added` before each of `preceded`.
TEST_P(ChunkSteps, MovingDropsAndAddsAtThePlaces)
{
    struct Row {
        const char* what;
        const char* input;
        const char* dropped;
        const char* preceded;
        char8_t added;
        const char* stored;
    };
    const Row rows[] = {
        {"the LFs after each run dropped, a CR before the LF that stays", "01 0A 0A 41 0A 01 0A", "0110001",
         "0000100", u8'\r', "01 41 0D 0A 01"},
        {"the CRs dropped, an LF before each byte that ends a run", "41 01 01 0D 0D 42 0D 01 43", "000110100",
         "000001001", u8'\n', "41 01 01 0A 42 01 0A 43"},
        {"nothing to move", "41 42", "00", "00", u8'\n', "41 42"},
        {"no byte, the chunk stored all past the end", "", "", "", u8'\n', ""},
        {"the first byte dropped, an LF before the last", "0A 41 42", "100", "001", u8'\n', "41 0A 42"},
        {"a chunk of 16, every byte dropped", "0A*16", "1111111111111111", "0000000000000000", u8'\r', ""},
        {"a chunk of 16, a CR before every byte", "0A*16", "0000000000000000", "1111111111111111", u8'\r',
         "0D0A*16"},
        {"a chunk of 32, every byte dropped", "0A*32", "11111111111111111111111111111111",
         "00000000000000000000000000000000", u8'\r', ""},
        {"a chunk of 32, a CR before every byte", "0A*32", "00000000000000000000000000000000",
         "11111111111111111111111111111111", u8'\r', "0D0A*32"},
        {"places on both sides of byte 16", "41*14 0A 0A 0A 0A 42*14", "00000000000000011000000000000000",
         "00000000000000100100000000000000", u8'\r', "41*14 0D 0A 0D 0A 42*14"},
    };
    const Steps* steps = steps_of(path());
    ASSERT_TRUE(steps);
    for (const Row& row : rows) {
        const std::string input = bytes(row.input);
        const std::string want = bytes(row.stored);
        const auto count = static_cast<unsigned>(input.size());
        if (count > steps->width) continue;
        Source from(input, steps->width + steps->moving_reads_past);
        std::vector<char8_t> out(want.size() + steps->moving_stores_past);
        const Reach reach = {from.buffer.data() + count + steps->moving_reads_past, out.data() + out.size()};
        char8_t* end = steps->moving(out.data(), from.buffer.data(), count, mask_of(row.dropped, *steps),
                                     mask_of(row.preceded, *steps), row.added, reach);
        ASSERT_EQ(end - out.data(), static_cast<std::ptrdiff_t>(want.size())) << row.what;
        EXPECT_EQ(stored(out, want.size()), want) << row.what;
    }
}

// The calls that break a step's contract, on each path where a test build
// can be seen to stop them: two chunks of text with room to read past
// them (`in`), and room for all that a step over them may store (`out`).
class ChunkStepsDeathTest : public OnEachFastPath {
  protected:
    void SetUp() override
    {
        OnEachFastPath::SetUp();
        if (IsSkipped()) return;
        if (std::string why = why_no_precondition_checks(); !why.empty()) GTEST_SKIP() << why;
        steps = steps_of(path());
        ASSERT_TRUE(steps);
        width = steps->width;
        source.emplace(std::string(2 * std::size_t{width}, 'a'), 2 * std::size_t{width} + 64);
        room.resize(4 * std::size_t{width} + 64);
        in = source->buffer.data();
        out = room.data();
        all = {in + source->buffer.size(), out + room.size()};
    }
    const Steps* steps = nullptr;
    unsigned width = 0;
    std::optional<Source> source;
    std::vector<char8_t> room;
    const char8_t* in = nullptr;
    char8_t* out = nullptr;
    Reach all{};  // the whole of both
};

// A step called against its contract stops the test build's run, with the
// precondition it broke: a chunk longer than the width, a place at or past
// its count, a byte both dropped and preceded.
TEST_P(ChunkStepsDeathTest, StopWhereTheirContractIsBroken)
{
    const Mask last = mask_of(std::string(width - 1, '0') + "1", *steps);
    const Mask first = mask_of("1", *steps);
    EXPECT_DEATH(steps->adding(out, in, 0, width + 1, all), "precondition broken: count <= Bytes::WIDTH");
    EXPECT_DEATH(steps->adding(out, in, last, width - 1, all),
                 "precondition broken: .*below\\(lfs, count\\) == lfs");
    EXPECT_DEATH(steps->dropping(out, in, 0, width + 1, all), "precondition broken: count <= Bytes::WIDTH");
    EXPECT_DEATH(steps->dropping(out, in, last, width - 1, all),
                 "precondition broken: .*below\\(crs, count\\) == crs");
    EXPECT_DEATH(steps->moving(out, in, width, first, first, u8'\r', all),
                 "precondition broken: \\(dropped & preceded\\) == 0");
}

// A step stays within the reach it is given, or the test build's run
// stops at the first load or store past it: the checks that hold every
// margin of the scan.  Each row gives a step less reach than it takes.
TEST_P(ChunkStepsDeathTest, StayWithinTheirReach)
{
    const Mask first = mask_of("1", *steps);
    // A chunk without an LF reads a vector from its end.
    EXPECT_DEATH(steps->adding(out, in, 0, width, {in + width, all.write_end}),
                 "bound broken: at \\+ Bytes::WIDTH <= reach.read_end");
    EXPECT_DEATH(steps->adding(out, in, 0, width, {all.read_end, out + width - 1}),
                 "bound broken: at \\+ Bytes::WIDTH <= reach.write_end");
    // ... and puts a CR at its end, which the next store overwrites.
    EXPECT_DEATH(steps->adding(out, in, 0, width, {all.read_end, out + width}),
                 "bound broken: at < reach.write_end");
    // The moves are of one register.
    EXPECT_DEATH(steps->moving(out, in, width, first, 0, u8'\r', {all.read_end, out + 1}),
                 "bound broken: at \\+ Bytes::PART <= reach.write_end");
    EXPECT_DEATH(steps->moving(out, in, width, first, 0, u8'\r', {in + 1, all.write_end}),
                 "bound broken: at \\+ Bytes::PART <= reach.read_end");
}

// The text writing of a span into a block, chunk after chunk, as far as
// the room holds them: LFs alone, LFs after every byte and none, into a
// room of every size, so that a chunk that stores the most starts where
// the room is least.
TEST_P(ChunkSteps, AddingCrsIntoARoomOfEverySize)
{
    for (const char* row : {"0A*100", "410A*50", "41*100"}) {
        const std::string text = bytes(row);
        std::string all;
        for (char c : text) all += c == '\n' ? std::string("\r\n") : std::string(1, c);
        for (std::size_t room = 1; room <= all.size() + 2; ++room) {
            std::vector<char8_t> span(text.begin(), text.end());
            std::vector<char8_t> block(room);
            const char8_t* data = span.data();
            char8_t* out =
                add_crs_into(path(), block.data(), block.data() + room, data, span.data() + span.size());
            const std::string taken = text.substr(0, static_cast<std::size_t>(data - span.data()));
            std::string want;
            for (char c : taken) want += c == '\n' ? std::string("\r\n") : std::string(1, c);
            ASSERT_EQ(stored(block, static_cast<std::size_t>(out - block.data())), want)
                << row << ", room " << room;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Path, ChunkSteps, testing::Values(FastPath::avx2, FastPath::sse2, FastPath::neon),
                         fast_path_name);
INSTANTIATE_TEST_SUITE_P(Path, ChunkStepsDeathTest,
                         testing::Values(FastPath::avx2, FastPath::sse2, FastPath::neon), fast_path_name);

}  // namespace
