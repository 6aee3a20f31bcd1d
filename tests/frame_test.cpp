// The command frame, run as a process for both programs: the console
// lines, the exit status and which files exist, for every message and for
// the real faults the system can give.

#include "programs.hpp"
#include "support.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <thread>

namespace {

using test::bytes;

const std::string SYNTAX_TOLVANE = "Syntax:  tolvane inpath outpath\n\n";
const std::string OPEN_INPUT = "Problems trying to open input file.\n\n";
const std::string OPEN_OUTPUT = "Problems trying to open output file.\n\n";
const std::string CLOSE = "Problems trying to close files.\n\n";

std::string success(const std::string& in, const std::string& out)
{
    return "Successful conversion of " + in + " to " + out + ".\n\n";
}

// A small mailbox both programs accept, and what each appends for it.
const std::string MAILBOX = bytes("01*4 0A 41 0A");
std::string converted(const test::Program& program)
{
    return bytes(program.name == std::string("tolvane") ? "01*4 41 0D 0A 01*4" : "01*4 0A 0A 41 0A");
}

// Options with a few fields set.
template <class Set>
test::RunOptions with(Set set)
{
    test::RunOptions options;
    set(options);
    return options;
}

class Frame : public testing::TestWithParam<const test::Program*> {
  protected:
    const test::Program& program() const { return *GetParam(); }
    std::string syntax() const { return std::string("Syntax:  ") + program().name + " inpath outpath\n\n"; }
    test::RunResult run(const std::vector<std::string>& args, const test::RunOptions& options = {})
    {
        test::RunOptions with_dir = options;
        if (with_dir.working_dir.empty()) with_dir.working_dir = dir.path();
        return test::run(program().path, args, with_dir);
    }
    // Asserts one failure: the banner, then exactly `message`.
    void expect_failure(const test::RunResult& result, const std::string& message)
    {
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.output, program().banner);
        EXPECT_EQ(result.error, message);
    }
    test::ScratchDir dir;
    std::string in = dir / "in";
    std::string out = dir / "out";
};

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

TEST_P(Frame, MissingInputCreatesNoOutput)
{
    expect_failure(run({"missing", "out"}), OPEN_INPUT);
    EXPECT_FALSE(test::exists(out));
}

TEST_P(Frame, FoldersAreNeitherInputNorOutput)
{
    ::mkdir((dir / "folder").c_str(), 0777);
    test::write_file(in, MAILBOX);
    expect_failure(run({"folder", "out"}), OPEN_INPUT);
    EXPECT_FALSE(test::exists(out));
    expect_failure(run({"in", "folder"}), OPEN_OUTPUT);
}

// Root is never refused an open, so these run as an unprivileged user.
TEST_P(Frame, RefusedOpens)
{
    test::write_file(in, MAILBOX);
    test::write_file(out, "old");
    ::chmod(out.c_str(), 0444);
    expect_failure(run({"in", "out"}, with([&](test::RunOptions& o) { o.unprivileged = true; })),
                   OPEN_OUTPUT);
    EXPECT_EQ(test::read_file(out), "old");

    std::string secret = dir / "secret";
    test::write_file(secret, MAILBOX);
    ::chmod(secret.c_str(), 0200);
    expect_failure(run({"secret", "new"}, with([&](test::RunOptions& o) { o.unprivileged = true; })),
                   OPEN_INPUT);
    EXPECT_FALSE(test::exists(dir / "new"));
}

TEST_P(Frame, SameFileUnderAnyNameIsRefused)
{
    test::write_file(in, MAILBOX);
    ASSERT_EQ(::link(in.c_str(), (dir / "hard").c_str()), 0);
    ASSERT_EQ(::symlink("in", (dir / "soft").c_str()), 0);
    for (const char* name : {"in", "./in", "hard", "soft"}) {
        expect_failure(run({"in", name}), OPEN_OUTPUT);
        EXPECT_EQ(test::read_file(in), MAILBOX) << name;
    }
}

// Each fault ends with the close message and no success line, and what
// the filter wrote before it still reaches the output.
TEST_P(Frame, ReadErrorIsNeverSuccess)
{
    // Reading the program's own memory at offset 0 fails with EIO.
    expect_failure(run({"/proc/self/mem", "out"}), CLOSE);
    std::string want = program().name == std::string("tolvane") ? bytes("01*4") : "";
    EXPECT_EQ(test::read_file(out), want) << "the final run still lands";
}

TEST_P(Frame, FullDeviceIsNeverSuccess)
{
    test::write_file(in, MAILBOX);
    expect_failure(run({"in", "/dev/full"}), CLOSE);
}

TEST_P(Frame, FileSizeLimitIsNeverSuccess)
{
    std::string big;
    for (int i = 0; i < 20000; ++i) big += MAILBOX;
    test::write_file(in, big);
    expect_failure(run({"in", "out"}, with([&](test::RunOptions& o) { o.file_size_limit = 8192; })), CLOSE);
    // What landed is a clean beginning of the conversion, without a gap.
    test::write_file(dir / "in2", big);
    ASSERT_EQ(run({"in2", "whole"}).status, 0);
    std::string part = test::read_file(out);
    EXPECT_EQ(part.size(), 8192u);
    EXPECT_EQ(part, test::read_file(dir / "whole").substr(0, part.size()));
}

TEST_P(Frame, ConsoleThatCannotBeWrittenChangesNothing)
{
    test::write_file(in, MAILBOX);
    const test::Console broken[] = {test::Console::closed, test::Console::broken_pipe};
    for (auto how : broken) {
        ::unlink(out.c_str());
        auto result = run({"in", "out"}, with([&](test::RunOptions& o) {
                              o.standard_output = how;
                              o.standard_error = how;
                          }));
        EXPECT_EQ(result.status, 0) << "SIGPIPE must not end the run";
        EXPECT_EQ(test::read_file(out), converted(program()));

        result = run({"missing", "out2"}, with([&](test::RunOptions& o) {
                         o.standard_output = how;
                         o.standard_error = how;
                     }));
        EXPECT_EQ(result.status, 1);
        EXPECT_FALSE(test::exists(dir / "out2"));
    }
    // With standard output closed, a mailbox must not take its descriptor.
    ::unlink(out.c_str());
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

TEST_P(Frame, NewOutputIsOrdinaryWithTheUmask)
{
    test::write_file(in, MAILBOX);
    for (int mask : {022, 0, 077}) {
        ::unlink(out.c_str());
        ASSERT_EQ(run({"in", "out"}, with([&](test::RunOptions& o) { o.umask_value = mask; })).status, 0);
        struct stat info {};
        ASSERT_EQ(::stat(out.c_str(), &info), 0);
        EXPECT_TRUE(S_ISREG(info.st_mode));
        EXPECT_EQ(info.st_mode & 0777, static_cast<mode_t>(0666 & ~mask));
    }
}

// A FIFO as the output: the probe must not wait for a writer, and the
// conversion reaches the reader.  A FIFO can be opened for reading, so to
// tolvane it is an output that existed.
TEST_P(Frame, FifoOutputWithAReader)
{
    test::write_file(in, MAILBOX);
    ASSERT_EQ(::mkfifo(out.c_str(), 0666), 0);
    std::string got;
    std::thread reader([&] {
        int fd = ::open(out.c_str(), O_RDONLY);
        char chunk[256];
        for (ssize_t n; (n = ::read(fd, chunk, sizeof chunk)) > 0;)
            got.append(chunk, static_cast<std::size_t>(n));
        ::close(fd);
    });
    auto result = run({"in", "out"});
    reader.join();
    EXPECT_EQ(result.status, 0) << result.error;
    bool probes = program().name == std::string("tolvane");
    EXPECT_EQ(got, probes ? bytes("41 0D 0A 01*4") : converted(program()));
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, Frame, testing::Values(&test::tolvane(), &test::merisk()),
                         [](const auto& info) { return std::string(info.param->name); });

}  // namespace
