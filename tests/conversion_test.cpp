// Both conversions through the built programs and real files: the bytes
// appended to the output for each row of the conversion table.

#include "conversion_cases.hpp"
#include "programs.hpp"
#include "support.hpp"

#include <gtest/gtest.h>

namespace {

using test::bytes;
using test::show;

using cases::Case;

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
    for (const auto& row : cases::TOLVANE_NEW) check(test::tolvane(), row, nullptr);
}

TEST(ElmToWaffle, ExistingOutput)
{
    for (const auto& row : cases::TOLVANE_EXISTING) check(test::tolvane(), row, cases::EARLIER_WAFFLE);
    // An existing empty file counts as existing.
    for (const auto& row : cases::TOLVANE_EXISTING) check(test::tolvane(), row, "");
}

TEST(WaffleToElm, NewAndExistingOutput)
{
    for (const auto& row : cases::MERISK) {
        check(test::merisk(), row, nullptr);
        check(test::merisk(), row, cases::EARLIER_ELM);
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
