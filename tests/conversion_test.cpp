// Both conversions through real files: the bytes appended to the output
// for each input, into a new and into an existing output.

#include "programs.hpp"
#include "support.hpp"

#include <gtest/gtest.h>

namespace {

using test::bytes;
using test::show;

struct Case {
    const char* name;
    const char* input;
    const char* appended;
};

// What an earlier conversion may have left: mail ending in a final run.
const char* const EARLIER_MAIL = "58 0D 0A 01 01 01 01";

// Runs the program on `input` and gives what it appended to the output,
// which holds `earlier` first, or is missing when `earlier` is null.
std::string appended(const test::Program& program, const std::string& input, const char* earlier)
{
    test::ScratchDir dir;
    test::write_file(dir / "in", input);
    std::string before = earlier ? bytes(earlier) : "";
    if (earlier) test::write_file(dir / "out", before);
    auto result = test::run(program.path, {dir / "in", dir / "out"});
    EXPECT_EQ(result.status, 0) << result.error;
    std::string out = test::read_file(dir / "out");
    EXPECT_EQ(show(out.substr(0, before.size())), show(before)) << "earlier bytes must not change";
    return out.substr(before.size());
}

void check(const test::Program& program, const Case& row, const char* earlier)
{
    EXPECT_EQ(show(appended(program, bytes(row.input), earlier)), show(bytes(row.appended)))
        << program.name << ": " << row.name << (earlier ? " (existing output)" : " (new output)");
}

TEST(ElmToWaffle, NewOutput)
{
    const Case cases[] = {
        {"two messages", "01*4 0A 48 69 0A 01*4 0A 59 6F 0A", "01*4 48 69 0D 0A 01*4 59 6F 0D 0A 01*4"},
        {"empty input", "", "01*4"},
        {"run directly followed by text", "01*4 46 6F", "01*4 46 6F 01*4"},
        {"all LFs after a run go", "01 0A 0A 0A 41", "01 41 01*4"},
        {"LFs elsewhere stay", "41 0A 0A 42", "41 0D 0A 0D 0A 42 01*4"},
        {"CR is ordinary", "41 0D 0A 42", "41 0D 0D 0A 42 01*4"},
        {"CR ends the skipping", "01*4 0D 0A 41", "01*4 0D 0D 0A 41 01*4"},
        {"run at the very end", "41 0A 01 01", "41 0D 0A 01*4"},
        {"run and LF at the very end", "41 0A 01 01 0A", "41 0D 0A 01*6"},
        {"control-A only", "01 01 01", "01*4"},
        {"delimiter lines in a row", "01*4 0A 01*4 0A 41", "01*8 41 01*4"},
        {"message closed by its own delimiter", "01*4 0A 41 0A 01*4 0A", "01*4 41 0D 0A 01*8"},
        {"single control-A in a line", "41 01 42", "41 01 42 01*4"},
        {"1A FF 00 are ordinary", "41 1A FF 00 42", "41 1A FF 00 42 01*4"},
        {"long run", "01*300 0A 41", "01*300 41 01*4"},
        {"run longer than 32767", "01*40000 0A 41 01*70000 42", "01*40000 41 01*70000 42 01*4"},
        {"run longer than 65535", "01*65537 41", "01*65537 41 01*4"},
    };
    for (const auto& row : cases) check(test::tolvane(), row, nullptr);
}

TEST(ElmToWaffle, ExistingOutput)
{
    const Case cases[] = {
        {"first run and its LF go", "01*4 0A 48 69 0A 01*4 0A 59 6F 0A", "48 69 0D 0A 01*4 59 6F 0D 0A 01*4"},
        {"empty input", "", "01*4"},
        {"run directly followed by text", "01*4 46 6F", "46 6F 01*4"},
        {"control-A only", "01 01 01", "01*4"},
        {"first run in the middle", "41 0A 01*4 0A 42 0A 01*4 0A 43", "41 0D 0A 42 0D 0A 01*4 43 01*4"},
        {"no run: nothing discarded", "41 0A", "41 0D 0A 01*4"},
        {"pending run at the end leaves the flag", "41 01 01", "41 01*4"},
        {"long first run", "01*40000 0A 41 01*3 42", "41 01*3 42 01*4"},
    };
    for (const auto& row : cases) check(test::tolvane(), row, EARLIER_MAIL);
    // An existing empty file counts as existing.
    for (const auto& row : cases) check(test::tolvane(), row, "");
}

TEST(WaffleToElm, NewAndExistingOutput)
{
    const Case cases[] = {
        {"empty input", "", ""},
        {"no control-A: only CR goes", "48 69 0D 0A 6F 6B 0D 0A", "48 69 0A 6F 6B 0A"},
        {"lone CR", "41 0D 42", "41 42"},
        {"run at the very start", "01*4 46 6F", "01*4 0A 46 6F"},
        {"run at the very end", "41 0D 0A 01*4", "41 0A"},
        {"control-A only", "01 01 01", ""},
        {"runs keep their lengths", "01 41 01 01 42", "01 0A 41 01 01 0A 42"},
        {"single control-A in a line", "41 01 42", "41 01 0A 42"},
        {"run followed by CR LF", "01*4 0D 0A 41", "01*4 0A 0A 41"},
        {"1A ends the input", "41 42 1A 43 44", "41 42"},
        {"run before 1A is dropped", "41 01 01 1A 42", "41"},
        {"1A first", "1A 41", ""},
        {"FF and 00 are ordinary", "41 FF 00 42", "41 FF 00 42"},
        {"long run", "01*300 41", "01*300 0A 41"},
        {"run longer than 65535", "01*70000 41", "01*70000 0A 41"},
        {"written by tolvane", "01*4 41 0D 0A 42 0D 0A 01*4 43 0D 0A 01*4",
         "01*4 0A 41 0A 42 0A 01*4 0A 43 0A"},
    };
    for (const auto& row : cases) {
        check(test::merisk(), row, nullptr);
        check(test::merisk(), row, "58 0A 01 0A");
    }
}

TEST(WaffleToElm, SecondConversionFollowsTheFirst)
{
    test::ScratchDir dir;
    test::write_file(dir / "one", bytes("01*4 41 0D 0A 01*4"));
    test::write_file(dir / "two", bytes("01*4 42 0D 0A 01*4"));
    EXPECT_EQ(test::run(test::merisk().path, {dir / "one", dir / "out"}).status, 0);
    EXPECT_EQ(test::run(test::merisk().path, {dir / "two", dir / "out"}).status, 0);
    EXPECT_EQ(show(test::read_file(dir / "out")), show(bytes("01*4 0A 41 0A 01*4 0A 42 0A")));
}

}  // namespace
