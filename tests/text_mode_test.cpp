// The DOS text rule in bulk (text_mode.hpp), on each fast path and on
// every host: the CRs of a load dropped in place, and each LF stored as
// CR LF into a block and through a stream, against the rule written out
// byte by byte.

#include "text_mode.hpp"
#include "fast_path_tests.hpp"
#include "hex_bytes.hpp"
#include "mailbox_bytes.hpp"
#include "mailbox_support.hpp"
#include "stream.hpp"
#include "support.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <random>
#include <string>
#include <vector>

namespace {

using test::show;

// Every string of `length` x's with `mark` at one place, and with `mark`
// at that place and the next: the inputs that put a CR or an LF at each
// place of a chunk and of the chunk after it.
void add_marked_at_every_place(std::vector<std::string>& inputs, std::size_t length, char mark)
{
    for (std::size_t at = 0; at < length; ++at) {
        std::string one(length, 'x');
        one[at] = mark;
        inputs.push_back(one);
        if (at + 1 < length) one[at + 1] = mark;
        inputs.push_back(one);
    }
}

// The text reading drops the CRs of a load in place, on each fast path
// (32 bytes at a time, or a piece between two CRs at a time), for
// CRs at every place of a chunk and of the chunk after it, alone, in
// pairs, or filling it, and in loads just long enough for the chunks'
// steps and just too short.
using StreamReading = OnEachFastPath;

TEST_P(StreamReading, DroppingCrsInPlaceKeepsEveryOtherByte)
{
    std::mt19937 random(512);
    std::vector<std::string> inputs = {"", "\r", "\r\r\r", std::string(40, '\r'), std::string(40, 'x')};
    for (std::size_t length : {15u, 16u, 17u, 31u, 32u, 33u, 34u, 35u, 63u, 64u, 65u, 66u, 67u, 100u})
        add_marked_at_every_place(inputs, length, '\r');
    for (int density : {2, 8, 50})
        for (int n = 0; n < 200; ++n) {
            std::string text(random() % 520, 'a');
            for (char& c : text)
                if (random() % density == 0) c = random() % 2 ? '\r' : '\n';
            inputs.push_back(text);
        }
    for (const auto& input : inputs) {
        std::string want;
        for (char c : input)
            if (c != '\r') want += c;
        std::vector<char8_t> data(input.begin(), input.end());
        std::size_t count = drop_crs_in_place(path(), data.data(), data.size());
        ASSERT_EQ(count, want.size()) << show(input);
        EXPECT_EQ(std::string(data.begin(), data.begin() + static_cast<long>(count)), want) << show(input);
    }
}

// Text writing stores LFs as CR LF a chunk at a time where the room is
// large, and a piece at a time in a small block: the same bytes either
// way, on each fast path, for LFs alone, in runs and filling the text.
using StreamWriting = OnEachFastPath;

TEST_P(StreamWriting, TextIsTheSameInLargeAndSmallBlocks)
{
    std::mt19937 random(513);
    std::vector<std::string> texts = {std::string(700, '\n'), std::string(700, 'x')};
    for (int density : {2, 5, 60})
        for (int n = 0; n < 30; ++n) {
            std::string text(random() % 1500, 'a');
            for (char& c : text)
                if (random() % density == 0) c = random() % 4 ? '\n' : '\r';
            texts.push_back(text);
        }
    test::ScratchDir dir;
    for (const auto& text : texts) {
        std::string want;
        for (char c : text) want += c == '\n' ? std::string("\r\n") : std::string(1, c);
        for (std::size_t block : {std::size_t{7}, std::size_t{100}, DEFAULT_BLOCK_SIZE}) {
            std::string path_name = dir / "out";
            test::remove(path_name);
            EXPECT_TRUE(support::write_through(path_name, "a", text, block, path()));
            ASSERT_EQ(test::read_file(path_name), want) << "blocks of " << block << ": " << show(text);
        }
    }
}

// The text writing of a span into a block, on each fast path: each LF as
// CR LF, for spans of every length around the chunks' steps with an LF at
// every place, the room as large as the text needs and as small as one
// byte; it stops only at the end of the span, where the room is full, or
// where one byte of room is left before an LF.  The span and the room are
// exactly as long as they are said to be, so that a step that reads or
// stores past them is caught.
TEST_P(StreamWriting, AddingCrsIntoABlockStopsOnlyWhereItMust)
{
    std::vector<std::string> texts;
    for (std::size_t length = 0; length <= 100; ++length) {
        texts.push_back(std::string(length, 'x'));
        add_marked_at_every_place(texts, length, '\n');
    }
    texts.push_back(std::string(100, '\n'));
    for (const auto& text : texts) {
        std::string want;
        for (char c : text) want += c == '\n' ? std::string("\r\n") : std::string(1, c);
        for (std::size_t room : {want.size() + 100, want.size(), want.size() / 2, std::size_t{1}}) {
            std::vector<char8_t> span(text.begin(), text.end());
            std::vector<char8_t> block(room);
            const char8_t* data = span.data();
            const char8_t* end = span.data() + span.size();
            char8_t* out = add_crs_into(path(), block.data(), block.data() + room, data, end);
            std::string stored(block.begin(), block.begin() + (out - block.data()));
            std::size_t taken = static_cast<std::size_t>(data - span.data());
            std::string of_taken;
            for (char c : text.substr(0, taken))
                of_taken += c == '\n' ? std::string("\r\n") : std::string(1, c);
            ASSERT_EQ(show(stored), show(of_taken)) << show(text) << ", room " << room;
            bool at_end = data == end;
            bool full = out == block.data() + room;
            bool before_lf = !at_end && *data == LF && out + 1 == block.data() + room;
            EXPECT_TRUE(at_end || full || before_lf)
                << show(text) << ", room " << room << ", stopped after " << taken;
        }
    }
}

// A stream's ways of writing, in turn, keep the text rule for each byte:
// a byte after a span takes the same rule as the span.
TEST_P(StreamWriting, SpansAndBytesInTurnKeepTheRule)
{
    struct Row {
        const char* mode;
        const char* want;
    };
    const Row rows[] = {{"a", "61 0D 0A 62 0D 0A 63"}, {"ab", "61 0A 62 0A 63"}};
    test::ScratchDir dir;
    const std::string name = dir / "out";
    for (const Row& row : rows) {
        for (std::size_t block : {std::size_t{3}, DEFAULT_BLOCK_SIZE}) {
            test::remove(name);
            MailboxStream* stream = open_stream(name.c_str(), row.mode, block, path());
            ASSERT_TRUE(stream) << row.mode;
            const char8_t span[] = {u8'a', u8'\n', u8'b'};
            write_span(*stream, span, 3);
            EXPECT_EQ(write_byte(*stream, '\n'), '\n');
            write_span(*stream, span + 2, 0);
            EXPECT_EQ(write_byte(*stream, 'c'), 'c');
            EXPECT_EQ(close_stream(stream), 0);
            EXPECT_EQ(show(test::read_file(name)), show(test::bytes(row.want)))
                << "\"" << row.mode << "\", blocks of " << block;
        }
    }
}

// In an update mode, a read after writes puts the writes into the file
// first, where they stand, and reads on after them.
TEST_P(StreamWriting, AReadAfterWritesReadsOnAfterThem)
{
    struct Row {
        const char* mode;
        int read;
        const char* want;
    };
    const Row rows[] = {{"r+b", '2', "61 0A 32 33 34 35"}, {"r+", '3', "61 0D 0A 33 34 35"}};
    test::ScratchDir dir;
    const std::string name = dir / "file";
    for (const Row& row : rows) {
        test::write_file(name, "012345");
        MailboxStream* stream = open_stream(name.c_str(), row.mode, DEFAULT_BLOCK_SIZE, path());
        ASSERT_TRUE(stream) << row.mode;
        EXPECT_EQ(write_byte(*stream, 'a'), 'a');
        EXPECT_EQ(write_byte(*stream, '\n'), '\n');
        EXPECT_EQ(read_byte(*stream), row.read) << row.mode;
        EXPECT_EQ(close_stream(stream), 0);
        EXPECT_EQ(show(test::read_file(name)), show(test::bytes(row.want))) << row.mode;
    }
}

ON_EACH_FAST_PATH(StreamReading);
ON_EACH_FAST_PATH(StreamWriting);

}  // namespace
