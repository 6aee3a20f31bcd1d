// The text rule over a span up to a stop byte, from one block into
// another (`add_crs_until`, `drop_crs_into`): on each fast path, and on
// this machine also the DOS programs' own, in 32-bit words
// (dos/text_words.hpp), whose loop is the same assembly in both modes.
// The rows put the bytes that matter at each place of an eight-byte
// group, and the room's end before, at and after them; the room has
// guard bytes after it that nothing may touch.

#include "fast_path_tests.hpp"
#include "hex_bytes.hpp"
#include "mailbox_bytes.hpp"
#include "support.hpp"
#include "text_mode.hpp"

#if FAST_PATHS_X86
#include "dos/text_words.hpp"
#endif

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace {

using test::bytes;
using test::show;

// A move of a span into a block: the room from `out` to `out_end`, the
// span from `data` to `end`.
using Move = std::function<char8_t*(char8_t* out, char8_t* out_end, const char8_t*& data, const char8_t* end,
                                    char8_t stop)>;

struct Moved {
    std::string stored;
    std::size_t taken;
};

constexpr std::size_t GUARD = 16;
constexpr char8_t GUARD_BYTE = 0xEE;

// Runs `move` over `input` into a room of `room` bytes, and checks that
// it stored nothing past the room and read no byte it was not given.
Moved run(const Move& move, const std::string& input, std::size_t room, char8_t stop)
{
    std::vector<char8_t> span(input.begin(), input.end());
    std::vector<char8_t> block(room + GUARD, GUARD_BYTE);
    const char8_t* data = span.data();
    char8_t* out = move(block.data(), block.data() + room, data, span.data() + span.size(), stop);
    EXPECT_GE(out, block.data()) << show(input);
    EXPECT_LE(out, block.data() + room) << show(input);
    for (std::size_t at = room; at < block.size(); ++at)
        EXPECT_EQ(block[at], GUARD_BYTE) << "stored past the room of " << room << ": " << show(input);
    return {std::string(block.begin(), block.begin() + (out - block.data())),
            static_cast<std::size_t>(data - span.data())};
}

// What text writing makes of `text`, and of text reading: each LF as CR
// LF; each CR dropped.
std::string written(const std::string& text)
{
    std::string out;
    for (char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return out;
}

std::string read(const std::string& raw)
{
    std::string out;
    for (char c : raw)
        if (c != '\r') out += c;
    return out;
}

struct Row {
    const char* name;
    const char* input;
    std::size_t room;
    const char* stored;
    std::size_t taken;
};

// Text writing up to a control-A.
constexpr Row ADDING[] = {
    {"text of two groups and a tail", "41*19", 40, "41*19", 19},
    {"an LF first", "0A 41*8", 20, "0D 0A 41*8", 9},
    {"an LF at a group's last place", "41*7 0A 42*8", 30, "41*7 0D 0A 42*8", 16},
    {"LFs in a row", "0A 0A 0A 0A 0A 0A 0A 0A 0A 41", 30,
     "0D 0A 0D 0A 0D 0A 0D 0A 0D 0A 0D 0A 0D 0A 0D 0A 0D 0A 41", 10},
    {"the stop in a group's second word", "41*5 01 42*4", 20, "41*5", 5},
    {"the stop in the tail", "41*9 01", 20, "41*9", 9},
    {"the stop first", "01 41*9", 20, "", 0},
    {"other low bytes are text", "00 09 0B 0D 1A 02 41*4 00", 20, "00 09 0B 0D 1A 02 41*4 00", 11},
    {"high bytes are text", "80 8A 8B 9B FF 0A 41*3", 20, "80 8A 8B 9B FF 0D 0A 41*3", 9},
    {"the room full inside a line", "41*20", 12, "41*12", 12},
    {"one byte of room before an LF", "41*11 0A 42", 12, "41*11", 11},
    {"one byte of room before an LF at a group's last place", "41*7 0A 42*8", 8, "41*7", 7},
    {"CR LF just fits", "41*10 0A 42", 12, "41*10 0D 0A", 11},
};

// Text reading up to a control-A.
constexpr Row DROPPING[] = {
    {"lines of CR LF", "41 0D 0A 42 0D 0A", 20, "41 0A 42 0A", 6},
    {"a CR at a group's last place", "41*7 0D 0A 42*8", 30, "41*7 0A 42*8", 17},
    {"a CR LF across two groups' ends", "41*15 0D 0A 42*8", 30, "41*15 0A 42*8", 25},
    {"a lone CR", "41 0D 42*8", 20, "41 42*8", 10},
    {"CRs alone", "0D*20", 20, "", 20},
    {"a CR last, at a group's last place", "41*7 0D", 20, "41*7", 8},
    {"a CR last in the tail", "41*9 0D", 20, "41*9", 10},
    {"the 0x1A ends the text", "41*9 1A 42", 20, "41*9", 9},
    {"the 0x1A in a group", "41*3 1A 42*8", 20, "41*3", 3},
    {"the 0x1A after a CR", "41*3 0D 1A 42*8", 20, "41*3", 4},
    {"the stop", "41*3 01 42*8", 20, "41*3", 3},
    {"the stop after a CR LF", "41*3 0D 0A 01 42*8", 20, "41*3 0A", 5},
    {"other low bytes are text", "00 09 0A 0B 19 1B 02 41*3", 20, "00 09 0A 0B 19 1B 02 41*3", 10},
    {"high bytes are text", "80 8D 9A 9B FF 0D 0A 41*3", 20, "80 8D 9A 9B FF 0A 41*3", 10},
    {"the room full", "41*20", 10, "41*10", 10},
    {"CR LF at the room's end", "41*9 0D 0A 42", 10, "41*9 0A", 11},
};

// Every place of a group and of the tail for each byte that matters,
// alone and as CR LF, with the room just large enough, a byte short, and
// a byte and a group: checked against the rule itself, byte by byte.
std::vector<std::string> swept_inputs()
{
    const std::string specials[] = {"\n", "\r", "\r\n", "\x01", "\x1a", std::string(1, '\0')};
    std::vector<std::string> inputs;
    for (std::size_t length = 0; length <= 34; ++length) {
        inputs.push_back(std::string(length, 'x'));
        for (std::size_t at = 0; at < length; ++at)
            for (const std::string& special : specials) {
                std::string one(length, 'x');
                one.replace(at, special.size(), special);
                one.resize(length);
                inputs.push_back(one);
            }
    }
    return inputs;
}

std::vector<std::size_t> rooms_for(std::size_t needed)
{
    std::vector<std::size_t> rooms = {needed, needed + 1, needed + 9, 1, 8};
    if (needed > 0) rooms.push_back(needed - 1);
    return rooms;
}

void check_adding(const Move& move)
{
    for (const Row& row : ADDING) {
        Moved got = run(move, bytes(row.input), row.room, CONTROL_A);
        EXPECT_EQ(show(got.stored), show(bytes(row.stored))) << row.name;
        EXPECT_EQ(got.taken, row.taken) << row.name;
    }
    for (const std::string& input : swept_inputs()) {
        std::string text = input.substr(0, input.find('\x01'));
        for (std::size_t room : rooms_for(written(text).size())) {
            Moved got = run(move, input, room, CONTROL_A);
            // Each byte taken is stored, as the rule says; it stops at the
            // stop, at the end, where the room is full, or where one byte
            // of room is left before an LF.
            ASSERT_LE(got.taken, text.size()) << show(input) << ", room " << room;
            EXPECT_EQ(show(got.stored), show(written(input.substr(0, got.taken))))
                << show(input) << ", room " << room;
            bool stopped = got.taken == text.size();
            bool full = got.stored.size() == room;
            bool before_lf = input[got.taken] == '\n' && got.stored.size() + 1 == room;
            EXPECT_TRUE(stopped || full || before_lf)
                << show(input) << ", room " << room << ", took " << got.taken;
        }
    }
}

void check_dropping(const Move& move)
{
    for (const Row& row : DROPPING) {
        Moved got = run(move, bytes(row.input), row.room, CONTROL_A);
        EXPECT_EQ(show(got.stored), show(bytes(row.stored))) << row.name;
        EXPECT_EQ(got.taken, row.taken) << row.name;
    }
    for (const std::string& input : swept_inputs()) {
        std::string raw = input.substr(0, std::min(input.find('\x01'), input.find('\x1a')));
        for (std::size_t room : rooms_for(read(raw).size())) {
            Moved got = run(move, input, room, CONTROL_A);
            // The bytes taken, CRs and all, give what is stored; it stops at
            // the stop or the 0x1A, at the end, or where the room is full.
            ASSERT_LE(got.taken, raw.size()) << show(input) << ", room " << room;
            EXPECT_EQ(show(got.stored), show(read(input.substr(0, got.taken))))
                << show(input) << ", room " << room;
            bool stopped = read(input.substr(got.taken, raw.size() - got.taken)).empty();
            bool full = got.stored.size() == room;
            EXPECT_TRUE(stopped || full) << show(input) << ", room " << room << ", took " << got.taken;
        }
    }
}

using TextSpans = OnEachFastPath;

TEST_P(TextSpans, AddingCrsStopsAtTheStopTheEndOrTheRoom)
{
    FastPath path = this->path();
    check_adding([path](char8_t* out, char8_t* out_end, const char8_t*& data, const char8_t* end,
                        char8_t stop) { return add_crs_until(path, out, out_end, data, end, stop); });
}

TEST_P(TextSpans, DroppingCrsStopsAtTheStopThe1ATheEndOrTheRoom)
{
    FastPath path = this->path();
    check_dropping([path](char8_t* out, char8_t* out_end, const char8_t*& data, const char8_t* end,
                          char8_t stop) { return drop_crs_into(path, out, out_end, data, end, stop); });
}

ON_EACH_FAST_PATH(TextSpans);

#if FAST_PATHS_X86
// The DOS programs' words, here in 64-bit mode: the same assembly, the
// same rows.
// A stop that the text rule handles itself is refused in the test builds:
// an LF in text writing, which the rule stores as CR LF, and a CR or 0x1A
// in text reading, which the rule drops or ends the text at.
TEST(TextSpansDeathTest, AStopTheRuleHandlesItselfIsRefused)
{
    if (std::string why = why_no_precondition_checks(); !why.empty()) GTEST_SKIP() << why;
    char8_t out[8];
    const char8_t span[] = u8"ab";
    const char8_t* data = span;
    EXPECT_DEATH(add_crs_until(FastPath::portable, out, out + 8, data, span + 2, LF),
                 "precondition broken: stop != LF");
    EXPECT_DEATH(drop_crs_into(FastPath::portable, out, out + 8, data, span + 2, CR),
                 "precondition broken: stop != CR && stop != CTRL_Z");
    EXPECT_DEATH(drop_crs_into(FastPath::portable, out, out + 8, data, span + 2, CTRL_Z),
                 "precondition broken: stop != CR && stop != CTRL_Z");
}

TEST(TextSpansInWords, AddingCrsStopsAtTheStopTheEndOrTheRoom) { check_adding(text_words::add_crs); }

TEST(TextSpansInWords, DroppingCrsStopsAtTheStopThe1ATheEndOrTheRoom)
{
    check_dropping(text_words::drop_crs);
}

// The DOS programs move a span up to another stop by ending it there
// first: the text writing then stops nowhere, given an LF for a stop, and
// the text reading at the 0x1A alone, given it for a stop.
TEST(TextSpansInWords, StopsThatStopNowhereElse)
{
    Moved added = run(text_words::add_crs, bytes("41 01 0A 42*8 01 0A"), 30, LF);
    EXPECT_EQ(show(added.stored), show(bytes("41 01 0D 0A 42*8 01 0D 0A")));
    EXPECT_EQ(added.taken, 13u);
    Moved dropped = run(text_words::drop_crs, bytes("41 01 0D 0A 42*8 01 1A 43"), 30, CTRL_Z);
    EXPECT_EQ(show(dropped.stored), show(bytes("41 01 0A 42*8 01")));
    EXPECT_EQ(dropped.taken, 13u);
}
#endif

}  // namespace
