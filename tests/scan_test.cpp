// Every fast path gives the bytes of the portable twin: the vector scan of
// each vector path (32 bytes at a time, in one register or two), which
// takes whole chunks with their runs in one go, against the portable path,
// a span at a time.  The bytes that matter stand at every place of a
// chunk and of the next, in rows of their own and in rows of many, and the
// blocks end at every place around them, so that each path of the vector
// scan is taken: a chunk read where it stands and one read from its copy
// at the end of a window, a block's room and the staging across a
// write-out, runs held from chunk to chunk, and text written straight from
// the input's block.  A path the processor lacks is skipped.

#include "elm_to_waffle.hpp"
#include "fast_path_tests.hpp"
#include "mailbox_support.hpp"
#include "merisk_profile.hpp"
#include "scan/steps.hpp"
#include "scan/vector_scans.hpp"
#include "support.hpp"
#include "tolvane_profile.hpp"
#include "waffle_to_elm.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using test::bytes;
using test::show;

test::ScratchDir& scratch()
{
    static test::ScratchDir dir;
    return dir;
}

std::string converted(const ConverterProfile& profile, const std::string& input, const char* earlier,
                      std::size_t block, FastPath path)
{
    std::optional<std::string> got =
        support::convert(profile, input, earlier, scratch() / "in", scratch() / "out", block, path);
    EXPECT_TRUE(got) << profile.command_name << " failed, blocks of " << block;
    return got.value_or("");
}

using Scans = OnEachFastPath;

// The conversions of `input` on the test's path and on the portable one:
// tolvane's into a new output and after earlier mail, merisk's.
void expect_both_scans_agree(const std::string& input, const std::string& what, std::size_t block)
{
    const FastPath path = Scans::GetParam();
    struct Run {
        const ConverterProfile& profile;
        const char* earlier;
    };
    const Run runs[] = {
        {TOLVANE_PROFILE, nullptr},
        {TOLVANE_PROFILE, "58 0D 0A 01 01 01 01"},
        {MERISK_PROFILE, nullptr},
    };
    for (const Run& run : runs) {
        std::string earlier = run.earlier ? bytes(run.earlier) : "";
        const char* before = run.earlier ? earlier.c_str() : nullptr;
        std::string fast = converted(run.profile, input, before, block, path);
        std::string plain = converted(run.profile, input, before, block, FastPath::portable);
        ASSERT_EQ(show(fast), show(plain)) << run.profile.command_name << (run.earlier ? " into mail" : "")
                                           << ", blocks of " << block << ": " << what;
    }
}

// Rows of the bytes that matter to the filters and the text modes.
const char* const PIECES[] = {
    "01 01 01 01 0A",           // a delimiter line of the Elm form
    "01 01 01 01 0A 0A 0A",     // and the empty lines after it
    "01 01 01 01 41",           // a run and its text, as in the Waffle form
    "0A 01 0A 41 0A",           // a one-byte run between line ends
    "01 0D 01 0D 0A 41",        // CRs in a run and after it
    "0D 0A 01 01 01 01 0D 0A",  // Waffle line ends around a run
    "41 0D 0D 0A 0A",           // CRs before a line end
    "01 0A 01 0A 01 0A",        // runs and line ends in turn
    "1A 41",                    // the DOS end of a text file
    "01 01 1A 0D 0A",           // a run before it
    "0D 1A",
    "00 FF 0A",
};

std::string text(std::size_t length)
{
    std::string line;
    for (std::size_t i = 0; i < length; ++i) line += static_cast<char>('a' + i % 23);
    return line;
}

// Each piece after text of every length up to past two chunks, alone and
// then repeated, so that it stands at every place of a chunk and across
// two, among text and among its like.
TEST_P(Scans, AgreeWithTheBytesThatMatterAtEveryPlace)
{
    for (const char* piece : PIECES) {
        const std::string bytes_of = bytes(piece);
        for (std::size_t before = 0; before <= std::size_t{64}; ++before) {
            std::string input = text(before) + bytes_of + text(100);
            for (int n = 0; n < 24; ++n) input += bytes_of + text(static_cast<std::size_t>(n % 5));
            input += text(150);
            expect_both_scans_agree(input, std::string(piece) + " after " + std::to_string(before),
                                    DEFAULT_BLOCK_SIZE);
        }
    }
}

// Mail of short messages, the densest runs a mailbox has, with blocks of
// every size around the places where a chunk, a window or the output's
// room ends.
TEST_P(Scans, AgreeWhereTheBlocksEnd)
{
    std::string mail;
    for (int n = 0; mail.size() < 3000; ++n) {
        mail += bytes("01 01 01 01 0A") + text(static_cast<std::size_t>(n % 9)) + "\n";
        if (n % 7 == 0) mail += "\r\n\n";
    }
    for (std::size_t block = 60; block <= 330; ++block)
        expect_both_scans_agree(mail, "short messages", block);
    for (std::size_t block : {1u, 2u, 31u, 32u, 33u, 63u, 64u, 65u, 4095u, 4096u})
        expect_both_scans_agree(mail, "short messages", block);
}

// Runs longer than a chunk and a block, and rows of line ends and CRs, held
// from chunk to chunk.
TEST_P(Scans, AgreeOnLongRuns)
{
    const std::string rows[] = {
        text(40) + bytes("01*33 0A") + text(100),
        text(40) + bytes("01*64 41") + text(100),
        text(7) + bytes("01*5000 0A 0A") + text(300),
        bytes("01*70000 0A 41") + text(300),
        text(40) + bytes("01*31 0A*40 01*3 0A*70") + text(200),
        text(40) + bytes("01 0D*40 01 0D*70 41") + text(200),
        text(33) + bytes("01*100") + text(10) + bytes("01*100"),
    };
    for (const std::string& row : rows)
        for (std::size_t block : {std::size_t{100}, std::size_t{257}, std::size_t{4096}, DEFAULT_BLOCK_SIZE})
            expect_both_scans_agree(row, "long runs, " + std::to_string(row.size()) + " bytes", block);
}

// The chunks that store the most, each after a run held from the chunk
// before: for tolvane a byte of text and LFs that each get a CR, for
// merisk runs of one byte between bytes of text, an LF after each; and
// LFs alone for more than four chunks, which tolvane stores as CR LF.  The
// rows stand at every place of a chunk, and the blocks end at every place
// around the output's room, so that such a chunk starts where the room is
// least.
TEST_P(Scans, AgreeWhereAChunkStoresTheMost)
{
    const std::size_t width = 32;  // every vector path's chunk
    std::string mail;
    // A run of a chunk, and one written a chunk at a time, the last piece in the chunk's own room.
    for (const std::string& run : {std::string(width, '\x01'), std::string(3 * width, '\x01')})
        for (std::size_t before = 0; before <= width; ++before) {
            mail += text(before) + run + "A" + std::string(width - 1, '\n');
            mail += text(before) + run;
            for (std::size_t n = 0; n < width / 2; ++n) mail += "A\x01";
            mail += 'A';
            mail += text(before) + std::string(5 * width, '\n');
        }
    mail += text(100);
    for (std::size_t block = 2 * width; block <= 2 * width + 300; ++block)
        expect_both_scans_agree(mail, "the most a chunk stores", block);
}

// A block's worth of text that needs nothing changed is written straight
// from the input's block; a byte that matters anywhere in it, or an output
// that does not end at a block's place, keeps it in the copy.
TEST_P(Scans, AgreeOnTextWrittenStraight)
{
    const std::size_t block = 8192;
    std::string line = text(3 * block + 100) + "\n";
    std::vector<std::string> rows = {line, bytes("01 01 01 01 0A") + line, bytes("01 01 01 01") + line};
    for (std::size_t at : {0u, 1u, 31u, 32u, 4000u, 8191u}) {
        for (const char* piece : {"0A", "01", "0D", "1A"}) {
            std::string row = line;
            row[block + at] = bytes(piece)[0];
            rows.push_back(row);
        }
    }
    for (const std::string& row : rows) expect_both_scans_agree(row, "long line", block);
    for (std::size_t earlier : {1u, 100u, 4095u, 8191u, 8192u}) {
        std::string mail = std::string(earlier, 'x');
        for (const ConverterProfile* profile : {&TOLVANE_PROFILE, &MERISK_PROFILE}) {
            std::string fast = converted(*profile, line, mail.c_str(), block, path());
            EXPECT_EQ(fast, converted(*profile, line, mail.c_str(), block, FastPath::portable))
                << profile->command_name << " after " << earlier << " bytes";
        }
    }
}

// The filters over streams in every pair of modes: the vector scan takes
// the pair each program converts in (binary reading into text with the
// line ends after a run dropped, text reading into binary with one
// added), the portable one every other, and the line ends after a run are
// added or dropped in each.
std::string filtered(void (*filter)(MailboxStream&, MailboxStream&, bool), const std::string& input,
                     const char* input_mode, const char* output_mode, std::size_t block, FastPath path)
{
    std::string in = scratch() / "modes-in";
    std::string out = scratch() / "modes-out";
    test::write_file(in, input);
    test::remove(out);
    MailboxStream* input_stream = open_stream(in.c_str(), input_mode, block, path);
    MailboxStream* output_stream = open_stream(out.c_str(), output_mode, block, path);
    EXPECT_TRUE(input_stream && output_stream);
    if (!input_stream || !output_stream) return "";
    {
        test::Deadline deadline(std::string("a filter from ") + input_mode + " into " + output_mode);
        filter(*input_stream, *output_stream, false);
    }
    // The filter leaves the input at its end, a 0x1A's in text reading:
    // nothing past it is read, by the scan or after it.
    EXPECT_EQ(read_byte(*input_stream), END_OF_INPUT) << "the input after the filter, from " << input_mode
                                                      << " into " << output_mode << ", blocks of " << block;
    EXPECT_EQ(close_stream(input_stream), 0);
    EXPECT_EQ(close_stream(output_stream), 0);
    return test::read_file(out);
}

TEST_P(Scans, AgreeInEveryPairOfModes)
{
    std::string mail;
    for (int n = 0; n < 60; ++n)
        mail += bytes("01 01 01 01 0D 0A 0A") + text(static_cast<std::size_t>(n % 40)) + "\r\n" +
                (n % 11 == 0 ? bytes("01 0D 01 1A") : "");
    mail += bytes("01 01");
    struct Filter {
        const char* name;
        void (*filter)(MailboxStream&, MailboxStream&, bool);
    };
    const Filter filters[] = {{"elm_to_waffle", elm_to_waffle}, {"waffle_to_elm", waffle_to_elm}};
    for (const Filter& f : filters)
        for (const char* input_mode : {"rb", "r"})
            for (const char* output_mode : {"ab", "a"})
                for (std::size_t block : {std::size_t{97}, std::size_t{1000}, DEFAULT_BLOCK_SIZE}) {
                    std::string fast = filtered(f.filter, mail, input_mode, output_mode, block, path());
                    EXPECT_EQ(show(fast), show(filtered(f.filter, mail, input_mode, output_mode, block,
                                                        FastPath::portable)))
                        << f.name << " from " << input_mode << " to " << output_mode << ", blocks of "
                        << block;
                }
}

// The scan's `peek` gives the next byte of the text, untaken, on each
// path as on the portable one: in text reading past the CRs, which the
// text mode drops, here and across a chunk's end, and past none in
// binary reading.
TEST_P(Scans, PeekGivesTheNextByteUntaken)
{
    struct Row {
        const char* input;
        const char* mode;
        int next;
    };
    const Row rows[] = {
        {"0D 0A 41", "r", 0x0A},    {"0D*40 0A", "r", 0x0A},
        {"0D*31 41 0A", "r", 0x41}, {"0D*64 1A 41", "r", END_OF_INPUT},
        {"0D 0A 41", "rb", 0x0D},   {"", "r", END_OF_INPUT},
    };
    const std::string in = scratch() / "peek-in";
    const std::string out = scratch() / "peek-out";
    for (const Row& row : rows) {
        test::write_file(in, bytes(row.input));
        for (FastPath each : {path(), FastPath::portable}) {
            test::remove(out);
            MailboxStream* input = open_stream(in.c_str(), row.mode, DEFAULT_BLOCK_SIZE, each);
            // The pair of modes each program converts in, which the vector scan takes.
            const bool text_in = std::string(row.mode) == "r";
            MailboxStream* output = open_stream(out.c_str(), text_in ? "ab" : "a", DEFAULT_BLOCK_SIZE, each);
            ASSERT_TRUE(input && output);
            int first = 0;
            int again = 0;
            auto states = [&](auto& scan) {
                first = scan.peek();
                again = scan.peek();
            };
            if (text_in)
                scan_spans<AfterRun::line_end_added>(*input, *output, states);
            else
                scan_spans<AfterRun::line_ends_dropped>(*input, *output, states);
            EXPECT_EQ(first, row.next)
                << row.input << " read with \"" << row.mode << "\" on " << name_of(each);
            EXPECT_EQ(again, row.next) << row.input << ", looked at again, on " << name_of(each);
            EXPECT_EQ(close_stream(input), 0);
            EXPECT_EQ(close_stream(output), 0);
        }
    }
}

// The scan's `put` and `put_run` write with the output's mode, on each
// path as on the portable one: an LF as CR LF into text.
TEST_P(Scans, PutsWriteWithTheOutputsMode)
{
    struct Row {
        const char* input_mode;
        const char* output_mode;
        const char* want;
    };
    const Row rows[] = {{"rb", "a", "61 0D 0A 01 01 01 0D 0A"}, {"r", "ab", "61 0A 01 01 01 0A"}};
    const std::string in = scratch() / "put-in";
    const std::string out = scratch() / "put-out";
    test::write_file(in, "");
    for (const Row& row : rows) {
        for (FastPath each : {path(), FastPath::portable}) {
            test::remove(out);
            MailboxStream* input = open_stream(in.c_str(), row.input_mode, DEFAULT_BLOCK_SIZE, each);
            MailboxStream* output = open_stream(out.c_str(), row.output_mode, DEFAULT_BLOCK_SIZE, each);
            ASSERT_TRUE(input && output);
            auto states = [](auto& scan) {
                scan.put(u8'a');
                scan.put(u8'\n');
                scan.put_run(3);
                scan.put(u8'\n');
            };
            if (std::string(row.input_mode) == "r")
                scan_spans<AfterRun::line_end_added>(*input, *output, states);
            else
                scan_spans<AfterRun::line_ends_dropped>(*input, *output, states);
            EXPECT_EQ(close_stream(input), 0);
            EXPECT_EQ(close_stream(output), 0);
            EXPECT_EQ(show(test::read_file(out)), show(bytes(row.want)))
                << "into \"" << row.output_mode << "\" on " << name_of(each);
        }
    }
}

using ScansDeathTest = OnEachFastPath;

// Each vector scan takes only the pair of modes it is compiled for, into
// an output ready to write; a test build stops any other at once.
TEST_P(ScansDeathTest, TakeOnlyTheirPairOfModes)
{
    if (std::string why = why_no_precondition_checks(); !why.empty()) GTEST_SKIP() << why;
    const std::string in = scratch() / "pair-in";
    const std::string out = scratch() / "pair-out";
    test::write_file(in, "a\n");
    auto nothing = [](auto&) {};
    struct Row {
        const char* input_mode;
        const char* output_mode;
    };
    // Merisk's scan reads text into binary.
    for (const Row& row : {Row{"rb", "ab"}, Row{"r", "a"}, Row{"r", "rb"}}) {
        test::write_file(out, "");
        MailboxStream* input = open_stream(in.c_str(), row.input_mode, DEFAULT_BLOCK_SIZE, path());
        MailboxStream* output = open_stream(out.c_str(), row.output_mode, DEFAULT_BLOCK_SIZE, path());
        ASSERT_TRUE(input && output);
        EXPECT_DEATH(scan_by_vectors_on<AfterRun::line_end_added>(path(), *input, *output, nothing),
                     "precondition broken: input.text == TEXT_IN && output.text == TEXT_OUT && writing")
            << row.input_mode << " into " << row.output_mode;
        EXPECT_EQ(close_stream(input), 0);
        EXPECT_EQ(close_stream(output), 0);
    }
}

// The masks are taken apart only at places of the chunk: SSE2 finds the
// first and last place with BSF and BSR, which give nothing defined for no
// place, and the places from a place on exist up to the chunk's width.  A
// test build stops any other call.
TEST(Sse2MasksDeathTest, TakeOnlyPlacesOfTheChunk)
{
#if FAST_PATHS_X86
    if (std::string why = why_no_precondition_checks(); !why.empty()) GTEST_SKIP() << why;
    EXPECT_DEATH(sse2::Bytes::first(0), "precondition broken: places != 0");
    EXPECT_DEATH(sse2::Bytes::last(0), "precondition broken: places != 0");
    EXPECT_DEATH(sse2::at_or_after(32), "precondition broken: place < Bytes::WIDTH");
    EXPECT_DEATH(sse2::down_from(1, 33), "precondition broken: place <= Bytes::WIDTH");
#else
    GTEST_SKIP() << "SSE2 is an x86-64 path";
#endif
}

// The margins of each vector path, as the developers' manual states them:
// how far past a chunk the scan's steps may read (the read-ahead), the
// output's room that one chunk may need and the reach of four chunks of
// text at once, for each program's pair of modes; and the text rule's in
// bulk, a load's side copy and a span's reads and stores.  A margin larger
// than the steps take is wasted at every chunk; a smaller one is cut,
// which a test at the chunk places may not reach by a byte or two.
TEST(ScanMargins, AreTheManualsFigures)
{
    struct Margins {
        std::size_t tolvane_read_ahead, tolvane_room, tolvane_four, merisk_read_ahead, merisk_room,
            merisk_four;
        std::size_t side, span_reads, span_stores;
    };
    struct Row {
        FastPath path;
        Margins want;
    };
    const Row rows[] = {
        {FastPath::avx2, {64, 129, 287, 66, 113, 160, 66, 64, 95}},
        {FastPath::sse2, {64, 128, 287, 65, 112, 160, 64, 63, 95}},
        {FastPath::neon, {64, 128, 287, 65, 112, 160, 64, 63, 95}},
    };
#define MARGINS_OF(width)                                                                    \
    Margins                                                                                  \
    {                                                                                        \
        width::VectorScan<AfterRun::line_ends_dropped>::READ_AHEAD,                          \
            width::VectorScan<AfterRun::line_ends_dropped>::CHUNK_ROOM,                      \
            width::VectorScan<AfterRun::line_ends_dropped>::Text::STORES,                    \
            width::VectorScan<AfterRun::line_end_added>::READ_AHEAD,                         \
            width::VectorScan<AfterRun::line_end_added>::CHUNK_ROOM,                         \
            width::VectorScan<AfterRun::line_end_added>::Text::STORES, width::IN_PLACE_SIDE, \
            width::SPAN_READS, width::SPAN_STORES                                            \
    }
    for (const Row& row : rows) {
        std::optional<Margins> got;
#if FAST_PATHS_X86
        if (row.path == FastPath::avx2) got = MARGINS_OF(avx2);
        if (row.path == FastPath::sse2) got = MARGINS_OF(sse2);
#endif
#if FAST_PATHS_NEON
        if (row.path == FastPath::neon) got = MARGINS_OF(neon);
#endif
        if (!got) continue;  // not compiled for this processor
        const char* name = name_of(row.path);
        EXPECT_EQ(got->tolvane_read_ahead, row.want.tolvane_read_ahead) << name << ", tolvane's read-ahead";
        EXPECT_EQ(got->tolvane_room, row.want.tolvane_room) << name << ", tolvane's room";
        EXPECT_EQ(got->tolvane_four, row.want.tolvane_four) << name << ", tolvane's four chunks";
        EXPECT_EQ(got->merisk_read_ahead, row.want.merisk_read_ahead) << name << ", merisk's read-ahead";
        EXPECT_EQ(got->merisk_room, row.want.merisk_room) << name << ", merisk's room";
        EXPECT_EQ(got->merisk_four, row.want.merisk_four) << name << ", merisk's four chunks";
        EXPECT_EQ(got->side, row.want.side) << name << ", the side copy";
        EXPECT_EQ(got->span_reads, row.want.span_reads) << name << ", a span's reads";
        EXPECT_EQ(got->span_stores, row.want.span_stores) << name << ", a span's stores";
    }
#undef MARGINS_OF
}

// The path that a processor takes, by what it has: avx2 only with all
// four of the instructions that its scan uses, sse2 on every other x86-64
// processor, neon on every aarch64 one, the portable path elsewhere.
TEST(FastPaths, TheBestIsTheOneTheProcessorHasEverythingFor)
{
    struct Row {
        const char* processor;
        Features features;
        const char* best;
    };
    const Row rows[] = {
        {"AVX2 with BMI1, BMI2 and POPCNT",
         {.sse2 = true, .avx2 = true, .bmi1 = true, .bmi2 = true, .popcnt = true},
         "avx2"},
        {"AVX2 without BMI2", {.sse2 = true, .avx2 = true, .bmi1 = true, .popcnt = true}, "sse2"},
        {"AVX2 without BMI1", {.sse2 = true, .avx2 = true, .bmi2 = true, .popcnt = true}, "sse2"},
        {"AVX2 without POPCNT", {.sse2 = true, .avx2 = true, .bmi1 = true, .bmi2 = true}, "sse2"},
        {"BMI1, BMI2 and POPCNT without AVX2",
         {.sse2 = true, .bmi1 = true, .bmi2 = true, .popcnt = true},
         "sse2"},
        {"SSE2 and POPCNT", {.sse2 = true, .popcnt = true}, "sse2"},
        {"SSE2 alone", {.sse2 = true}, "sse2"},
        {"NEON", {.neon = true}, "neon"},
        {"nothing of these", {}, "portable"},
    };
    for (const Row& row : rows)
        EXPECT_STREQ(name_of(best_fast_path_for(row.features)), row.best) << row.processor;
}

// Which paths a processor can take: the portable one always, the others
// with all they need.
TEST(FastPaths, EachPathNeedsAllItsInstructions)
{
    const Features nothing{};
    const Features haswell{.sse2 = true, .avx2 = true, .bmi1 = true, .bmi2 = true, .popcnt = true};
    const Features core2{.sse2 = true};
    const Features cortex_a72{.neon = true};
    EXPECT_TRUE(can_take(nothing, FastPath::portable));
    EXPECT_FALSE(can_take(nothing, FastPath::sse2));
    EXPECT_TRUE(can_take(haswell, FastPath::avx2));
    EXPECT_TRUE(can_take(haswell, FastPath::sse2));
    EXPECT_TRUE(can_take(haswell, FastPath::portable));
    EXPECT_FALSE(can_take(haswell, FastPath::neon));
    EXPECT_FALSE(can_take(core2, FastPath::avx2));
    EXPECT_TRUE(can_take(core2, FastPath::sse2));
    EXPECT_TRUE(can_take(cortex_a72, FastPath::neon));
    EXPECT_FALSE(can_take(cortex_a72, FastPath::sse2));
}

INSTANTIATE_TEST_SUITE_P(Path, Scans, testing::Values(FastPath::avx2, FastPath::sse2, FastPath::neon),
                         fast_path_name);
INSTANTIATE_TEST_SUITE_P(Path, ScansDeathTest,
                         testing::Values(FastPath::avx2, FastPath::sse2, FastPath::neon), fast_path_name);

}  // namespace
