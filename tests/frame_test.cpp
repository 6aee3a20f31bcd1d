// The command frame run as a process for both programs, on every host,
// with consoles that cannot be written or that share a file: what the
// frame table of the catalogue cannot express.

#include "frame_fixture.hpp"

namespace frame_test {
namespace {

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

// A program started without one of its standard handles, or without any:
// cron and some daemons start programs so.  On POSIX the input and output
// would open as the lowest free descriptor, a standard one, and the
// program must take its input from there, and no console line may reach
// a mailbox; on Windows the program has no handle to write to.  Each row
// converts, fails before any file opens, and refuses the input as the
// output, which must then hold what it held.
TEST_P(Frame, StandardHandleClosedChangesNothingElse)
{
    struct Row {
        const char* closed;
        bool input, output, error;
    };
    const Row rows[] = {
        {"standard input", true, false, false},
        {"standard output", false, true, false},
        {"standard error", false, false, true},
        {"every standard handle", true, true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.closed) + " closed");
        auto closed = with([&](test::RunOptions& o) {
            o.standard_input_closed = row.input;
            if (row.output) o.standard_output = test::Console::closed;
            if (row.error) o.standard_error = test::Console::closed;
        });
        auto shown = [&](const std::string& text, bool gone) { return gone ? std::string() : text; };
        test::remove(out);
        test::write_file(in, MAILBOX);

        auto result = run({"in", "out"}, closed);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.output,
                  shown(program().banner + test::on_console(catalogue::success("in", "out")), row.output));
        EXPECT_EQ(result.error, "");
        EXPECT_EQ(test::show(test::read_file(out)), test::show(converted(program())));

        result = run({"missing", "out2"}, closed);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.output, shown(program().banner, row.output));
        EXPECT_EQ(result.error, shown(OPEN_INPUT, row.error));
        EXPECT_FALSE(test::exists(dir / "out2"));

        result = run({"in", "in"}, closed);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.output, shown(program().banner, row.output));
        EXPECT_EQ(result.error, shown(OPEN_OUTPUT, row.error));
        EXPECT_EQ(test::show(test::read_file(in)), test::show(MAILBOX));
    }
}

TEST_P(Frame, ConsoleLinesKeepTheOrderOfTheSteps)
{
    auto result = run({"missing", "out"}, with([&](test::RunOptions& o) {
                          o.standard_output = test::Console::shared_file;
                          o.standard_error = test::Console::shared_file;
                      }));
    EXPECT_EQ(result.output, program().banner + OPEN_INPUT);
}

// Converting two Waffle files into the same Elm file appends the second
// after the first.
TEST(WaffleToElm, SecondConversionFollowsTheFirst)
{
    test::ScratchDir dir;
    test::write_file(dir / "one", test::bytes("01*4 41 0D 0A 01*4"));
    test::write_file(dir / "two", test::bytes("01*4 42 0D 0A 01*4"));
    EXPECT_EQ(test::run(test::merisk().path, {dir / "one", dir / "out"}).status, 0);
    EXPECT_EQ(test::run(test::merisk().path, {dir / "two", dir / "out"}).status, 0);
    EXPECT_EQ(test::show(test::read_file(dir / "out")),
              test::show(test::bytes("01*4 0A 41 0A 01*4 0A 42 0A")));
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, Frame, testing::Values(&test::tolvane(), &test::merisk()),
                         [](const auto& info) { return std::string(info.param->name); });

}  // namespace
}  // namespace frame_test
