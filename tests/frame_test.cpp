// The command frame, run as a process for both programs on every host:
// the console lines, the exit status and which files exist, for every
// message that needs no fault of the host's own.

#include "frame_fixture.hpp"

#include <filesystem>

namespace frame_test {
namespace {

std::filesystem::path native(const std::string& path)
{
    return std::filesystem::path(std::u8string(path.begin(), path.end()));
}

TEST_P(Frame, WrongArgumentCountsGiveTheSyntax)
{
    test::write_file(in, MAILBOX);
    for (const auto& args :
         std::vector<std::vector<std::string>>{{}, {"in"}, {"in", "out", "extra"}, {"a", "b", "c", "d"}}) {
        expect_failure(run(args), syntax());
        EXPECT_FALSE(test::exists(out)) << "nothing is opened or created";
    }
}

TEST_P(Frame, SuccessNamesBothPathsAsGiven)
{
    test::write_file(in, MAILBOX);
    auto result = run({"in", "./out"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output, program().banner + success("in", "./out"));
    EXPECT_EQ(result.error, "");
    EXPECT_EQ(test::read_file(out), converted(program()));
}

TEST_P(Frame, PathsAreNeverAFormat)
{
    std::string odd_in = dir / "in%s%n%d";
    std::string odd_out = dir / "out %s%n";
    test::write_file(odd_in, MAILBOX);
    auto result = run({odd_in, odd_out});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output, program().banner + success(odd_in, odd_out));
}

// Names outside any 8-bit code page, given and shown as they are.
TEST_P(Frame, JapaneseNamesWork)
{
    const std::string japanese_in = "\xE5\x8F\x97\xE4\xBF\xA1\xE7\xAE\xB1.elm";  // 受信箱.elm
    const std::string japanese_out = "\xE9\x83\xB5\xE4\xBE\xBF.box";             // 郵便.box
    test::write_file(dir / japanese_in, MAILBOX);
    auto result = run({japanese_in, japanese_out});
    EXPECT_EQ(result.status, 0) << result.error;
    EXPECT_EQ(result.output, program().banner + success(japanese_in, japanese_out));
    EXPECT_EQ(test::read_file(dir / japanese_out), converted(program()));
}

TEST_P(Frame, MissingInputCreatesNoOutput)
{
    expect_failure(run({"missing", "out"}), OPEN_INPUT);
    EXPECT_FALSE(test::exists(out));
}

TEST_P(Frame, FoldersAreNeitherInputNorOutput)
{
    std::filesystem::create_directory(native(dir / "folder"));
    test::write_file(in, MAILBOX);
    expect_failure(run({"folder", "out"}), OPEN_INPUT);
    EXPECT_FALSE(test::exists(out));
    expect_failure(run({"in", "folder"}), OPEN_OUTPUT);
}

TEST_P(Frame, SameFileUnderAnyNameIsRefused)
{
    test::write_file(in, MAILBOX);
    std::filesystem::create_hard_link(native(in), native(dir / "hard"));
    std::vector<std::string> names = {"in", "./in", "hard"};
    std::error_code no_links;
    std::filesystem::create_symlink("in", native(dir / "soft"), no_links);
    if (!no_links) names.push_back("soft");
    for (const auto& name : names) {
        expect_failure(run({"in", name}), OPEN_OUTPUT);
        EXPECT_EQ(test::read_file(in), MAILBOX) << name;
    }
}

TEST_P(Frame, ConsoleThatCannotBeWrittenChangesNothing)
{
    test::write_file(in, MAILBOX);
    const test::Console broken[] = {test::Console::closed, test::Console::broken_pipe};
    for (auto how : broken) {
        test::remove(out);
        auto result = run({"in", "out"}, with([&](test::RunOptions& o) {
                              o.standard_output = how;
                              o.standard_error = how;
                          }));
        EXPECT_EQ(result.status, 0) << "a broken console must not end the run";
        EXPECT_EQ(test::read_file(out), converted(program()));

        result = run({"missing", "out2"}, with([&](test::RunOptions& o) {
                         o.standard_output = how;
                         o.standard_error = how;
                     }));
        EXPECT_EQ(result.status, 1);
        EXPECT_FALSE(test::exists(dir / "out2"));
    }
    // With standard output closed, a mailbox must not take its place.
    test::remove(out);
    auto result =
        run({"in", "out"}, with([&](test::RunOptions& o) { o.standard_output = test::Console::closed; }));
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(test::read_file(out), converted(program()));
}

TEST_P(Frame, ConsoleLinesKeepTheOrderOfTheSteps)
{
    auto result = run({"missing", "out"}, with([&](test::RunOptions& o) {
                          o.standard_output = test::Console::shared_file;
                          o.standard_error = test::Console::shared_file;
                      }));
    EXPECT_EQ(result.output, program().banner + OPEN_INPUT);
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, Frame, testing::Values(&test::tolvane(), &test::merisk()),
                         [](const auto& info) { return std::string(info.param->name); });

}  // namespace
}  // namespace frame_test
