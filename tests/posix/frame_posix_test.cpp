// The command frame under the faults and file kinds that POSIX gives:
// refused opens, read errors, a full device, a file-size limit, the umask
// and FIFOs as the output.

#include "catalogue/in_process.hpp"
#include "converter.hpp"
#include "frame_fixture.hpp"
#include "merisk_profile.hpp"
#include "posix/fifo_reader.hpp"
#include "tolvane_profile.hpp"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string_view>
#include <thread>

namespace frame_test {
namespace {

// Root is never refused an open, so these run as an unprivileged user, in
// a folder that user reaches.
class FrameAsAnotherUser {
  public:
    test::RunOptions options() const
    {
        return with([this](test::RunOptions& o) {
            o.unprivileged = true;
            o.working_dir = dir.path();
        });
    }
    test::ScratchDir dir{test::Reach::other_user};
};

TEST_P(Frame, UnreadableInputIsRefused)
{
    if (std::string why = test::why_no_other_user(); !why.empty()) GTEST_SKIP() << why;
    FrameAsAnotherUser other;
    std::string secret = other.dir / "secret";
    test::write_file(secret, MAILBOX);
    ::chmod(secret.c_str(), 0200);
    expect_failure(run({"secret", "new"}, other.options()), OPEN_INPUT);
    EXPECT_FALSE(test::exists(other.dir / "new"));
}

// An output that may be written but not read: the conversion is appended,
// and to tolvane, whose probe cannot read it, it is a new output.
TEST_P(Frame, WriteOnlyOutputIsAppendedTo)
{
    if (std::string why = test::why_no_other_user(); !why.empty()) GTEST_SKIP() << why;
    FrameAsAnotherUser other;
    test::write_file(other.dir / "in", MAILBOX);
    ::chmod((other.dir / "in").c_str(), 0644);  // whatever the umask
    test::write_file(other.dir / "out", "old");
    ::chmod((other.dir / "out").c_str(), 0222);
    auto result = run({"in", "out"}, other.options());
    EXPECT_EQ(result.status, 0) << result.error;
    // Read back as its owner may, who need not be root.
    ::chmod((other.dir / "out").c_str(), 0644);
    EXPECT_EQ(test::read_file(other.dir / "out"), "old" + converted(program()));
}

// The programs' start-up gives a closed standard descriptor the null
// device, but the frame called as a function takes the process as it
// finds it: with descriptor 0 closed the input opens as descriptor 0, a
// file like any other.
TEST_P(Frame, InThisProcessTheInputMayOpenAsDescriptorZero)
{
    test::write_file(in, MAILBOX);
    test::ScratchDir console;
    const ConverterProfile& profile =
        program().which == catalogue::Program::tolvane ? TOLVANE_PROFILE : MERISK_PROFILE;
    const char* argv[] = {program().name, "in", "out", nullptr};
    catalogue::in_process::enter(dir.path(), console / "output", console / "error");
    int standard_input = ::dup(0);
    ::close(0);
    int status = -1;
    {
        test::Deadline deadline(std::string(program().name) + " with descriptor 0 closed");
        status = run_frame(profile, 3, argv);
    }
    ::dup2(standard_input, 0);
    ::close(standard_input);
    catalogue::in_process::leave();
    EXPECT_EQ(status, 0);
    EXPECT_EQ(test::read_file(console / "output"),
              program().banner + test::on_console(catalogue::success("in", "out")));
    EXPECT_EQ(test::read_file(console / "error"), "");
    EXPECT_EQ(test::show(test::read_file(out)), test::show(converted(program())));
}

// Each fault ends with the close message and no success line, and what
// the filter wrote before it still reaches the output.
TEST_P(Frame, ReadErrorIsNeverSuccess)
{
    // Reading the program's own memory at offset 0 fails with EIO.
    expect_failure(run({"/proc/self/mem", "out"}), CLOSE);
    EXPECT_EQ(test::read_file(out), program().appends_for_nothing) << "the final run still lands";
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
    // Where the limit's signal would end the program, as a shell leaves
    // it, the program ignores it itself and says so.
    test::remove(out);
    expect_failure(run({"in", "out"}, with([&](test::RunOptions& o) {
                           o.file_size_limit = 8192;
                           o.file_size_signal_kills = true;
                       })),
                   CLOSE);
}

// A long line goes to the file straight from the input's block, where
// nothing needs translating; when that write fails, the output's block is
// the stream's again and the bytes after it go nowhere, and what landed is
// a clean beginning.
TEST_P(Frame, FileSizeLimitOnAStraightWriteIsNeverSuccess)
{
    test::write_file(in, std::string(300000, 'x'));
    expect_failure(run({"in", "out"}, with([&](test::RunOptions& o) { o.file_size_limit = 8192; })), CLOSE);
    EXPECT_EQ(test::read_file(out), std::string(8192, 'x'));
}

// With too little memory for a file's block, the run still says so: the
// console streams need none.  The least address space in which the
// program says anything holds its code, its libraries and its console
// streams, and not the 64 KiB block of a file; it differs from build to
// build (the coverage build's counters take more), so it is found, to 8
// KiB, not written.  The sanitizers' own memory makes a limit meaningless
// there.
#if defined(__SANITIZE_ADDRESS__)
#define UNDER_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define UNDER_ADDRESS_SANITIZER 1
#endif
#endif

TEST_P(Frame, ShortOfMemoryStillSaysSo)
{
#ifdef UNDER_ADDRESS_SANITIZER
    GTEST_SKIP() << "AddressSanitizer reserves far more address space than the limit";
#endif
    // The limit would bind QEMU's own allocations too, so its user mode
    // tells the program that it took the limit and keeps none.
    if (test::EMULATED)
        GTEST_SKIP() << "under an emulator's user mode the memory limit (RLIMIT_AS) is not kept";
    test::write_file(in, MAILBOX);
    auto within = [&](long bytes) {
        test::remove(out);
        return run({"in", "out"}, with([bytes](test::RunOptions& o) { o.memory_limit = bytes; }));
    };
    long silent = 256L * 1024;
    long says = 16L * 1024 * 1024;
    ASSERT_EQ(within(says).status, 0) << "the conversion within 16 MiB";
    ASSERT_TRUE(within(silent).output.empty()) << "the program within 256 KiB";
    while (says - silent > 8L * 1024) {
        const long half = silent + (says - silent) / 2;
        (within(half).output.empty() ? silent : says) = half;
    }
    auto result = within(says);
    expect_failure(result, OPEN_INPUT);
    EXPECT_FALSE(test::exists(out)) << "within " << says / 1024 << " KiB";
}

TEST_P(Frame, NewOutputIsOrdinaryWithTheUmask)
{
    test::write_file(in, MAILBOX);
    for (int mask : {022, 0, 077}) {
        test::remove(out);
        ASSERT_EQ(run({"in", "out"}, with([&](test::RunOptions& o) { o.umask_value = mask; })).status, 0);
        struct stat info {};
        ASSERT_EQ(::stat(out.c_str(), &info), 0);
        EXPECT_TRUE(S_ISREG(info.st_mode));
        EXPECT_EQ(info.st_mode & 0777, static_cast<mode_t>(0666 & ~mask));
    }
}

// Reads the FIFO `path`, after `delay`, until its end or until `limit`
// bytes have come, then closes it; the reader ends with the run.
class FifoBytes {
  public:
    FifoBytes(const std::string& path, std::chrono::milliseconds delay, std::size_t limit)
        : reader_(path, delay, [this, limit](std::string_view piece) {
              got_.append(piece.substr(0, limit - got_.size()));
              return got_.size() < limit;
          })
    {
    }
    // What came, once the run has ended.
    const std::string& finish()
    {
        reader_.finish();
        return got_;
    }

  private:
    std::string got_;
    test::FifoReader reader_;
};

// A FIFO as the output: the probe must not wait for a writer, and every
// byte reaches the reader, also one that comes only after the program has
// started (the program waits for it, as a shell redirection does).  A
// FIFO can be opened for reading, so to tolvane it is an output that
// existed.
TEST_P(Frame, FifoOutputReachesItsReader)
{
    test::write_file(in, MAILBOX);
    for (auto delay : {std::chrono::milliseconds{0}, std::chrono::milliseconds{300}}) {
        test::remove(out);
        ASSERT_EQ(::mkfifo(out.c_str(), 0666), 0);
        FifoBytes reader(out, delay, std::string::npos);
        auto result = run({"in", "out"});
        EXPECT_EQ(reader.finish(), program().appends_to_existing);
        EXPECT_EQ(result.status, 0) << result.error;
    }
}

// A reader that leaves before the end: the rest cannot be written, and
// that is never a success.
TEST_P(Frame, FifoReaderThatLeavesIsNeverSuccess)
{
    std::string big;
    for (int i = 0; i < 200000; ++i) big += MAILBOX;
    test::write_file(in, big);
    ASSERT_EQ(::mkfifo(out.c_str(), 0666), 0);
    FifoBytes reader(out, std::chrono::milliseconds{0}, 10);
    auto result = run({"in", "out"});
    EXPECT_EQ(reader.finish().size(), 10u);
    expect_failure(result, CLOSE);
}

// A pseudo-terminal, both ends held by the test, its terminal end raw, so
// that the line discipline adds no CR of its own.  A chroot or container
// may have none (no devpts at /dev/pts): the tests then skip.
constexpr const char* NO_TERMINAL = "this machine gives no pseudo-terminal (/dev/ptmx, /dev/pts)";

class Terminal {
  public:
    Terminal()
    {
        ours_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (ours_ < 0 || ::grantpt(ours_) != 0 || ::unlockpt(ours_) != 0) return;
        char name[128];
        if (::ptsname_r(ours_, name, sizeof name) != 0) return;
        path_ = name;
        end_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
        termios raw{};
        if (end_ < 0 || ::tcgetattr(end_, &raw) != 0) return;
        ::cfmakeraw(&raw);
        ready_ = ::tcsetattr(end_, TCSANOW, &raw) == 0;
    }
    ~Terminal()
    {
        if (end_ >= 0) ::close(end_);
        if (ours_ >= 0) ::close(ours_);
    }
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    bool ready() const { return ready_; }
    const std::string& path() const { return path_; }  // the terminal, as /dev/pts/N

    // The first `count` bytes the terminal is given, or fewer when they
    // have not all come within `patience`.
    std::string read_for(std::size_t count, std::chrono::milliseconds patience)
    {
        std::string got;
        auto deadline = std::chrono::steady_clock::now() + patience;
        while (got.size() < count && std::chrono::steady_clock::now() < deadline) {
            pollfd look{ours_, POLLIN, 0};
            if (::poll(&look, 1, 50) <= 0) continue;
            char piece[4096];
            ssize_t n = ::read(ours_, piece, std::min(sizeof piece, count - got.size()));
            if (n > 0) got.append(piece, static_cast<std::size_t>(n));
        }
        return got;
    }

    // Everything the terminal was given so far.  A mark written after it
    // through the same terminal shows where it ends; what has not come
    // within a few seconds never comes.
    std::string shown()
    {
        const std::string mark = "\xFE end of the run \xFF";
        if (::write(end_, mark.data(), mark.size()) != static_cast<ssize_t>(mark.size())) return "(no mark)";
        std::string got;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (got.find(mark) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
            pollfd look{ours_, POLLIN, 0};
            if (::poll(&look, 1, 100) <= 0) continue;
            char piece[4096];
            ssize_t n = ::read(ours_, piece, sizeof piece);
            if (n > 0) got.append(piece, static_cast<std::size_t>(n));
        }
        std::size_t at = got.find(mark);
        return at == std::string::npos ? got + " (no mark)" : got.substr(0, at);
    }

  private:
    int ours_ = -1;  // the other end, which shows what the terminal got
    int end_ = -1;
    std::string path_;
    bool ready_ = false;
};

// A terminal as the output: a character device, so the stream writes out
// after each line end, and every byte of every span still reaches it, in
// order.  A terminal can be opened for reading, so to tolvane it is an
// output that existed, and the first run goes.
TEST_P(Frame, TerminalOutputGetsEveryByte)
{
    struct Row {
        catalogue::Program program;
        const char* input;
        const char* shown;
    };
    const Row rows[] = {
        {catalogue::Program::tolvane, "01*4 0A 48 69 0A 6F 6B 0A 01*4 0A 59 6F 0A",
         "48 69 0D 0A 6F 6B 0D 0A 01*4 59 6F 0D 0A 01*4"},
        {catalogue::Program::merisk, "01*4 48 69 0D 0A 6F 6B 0D 0A 01*4 59 6F 0D 0A 01*4",
         "01*4 0A 48 69 0A 6F 6B 0A 01*4 0A 59 6F 0A"},
    };
    for (const Row& row : rows) {
        if (row.program != program().which) continue;
        Terminal terminal;
        if (!terminal.ready()) GTEST_SKIP() << NO_TERMINAL;
        test::write_file(in, test::bytes(row.input));
        auto result = run({"in", terminal.path()});
        EXPECT_EQ(test::show(terminal.shown()), test::show(test::bytes(row.shown)));
        EXPECT_EQ(result.status, 0) << result.error;
        EXPECT_EQ(result.output,
                  program().banner + test::on_console(catalogue::success("in", terminal.path())));
    }
}

// On a terminal, standard output is written out at each line end: the
// banner shows before the input is even opened, here a FIFO that gets a
// writer only once the banner has come.
TEST_P(Frame, TerminalShowsTheBannerBeforeTheInputOpens)
{
    Terminal terminal;
    if (!terminal.ready()) GTEST_SKIP() << NO_TERMINAL;
    ASSERT_EQ(::mkfifo(in.c_str(), 0666), 0);
    test::RunResult result;
    std::thread runner([&] {
        result =
            run({"in", "out"}, with([&](test::RunOptions& o) { o.standard_output_name = terminal.path(); }));
    });
    std::string seen = terminal.read_for(program().banner.size(), std::chrono::seconds(5));
    // The mailbox, once the program has opened the FIFO for reading.
    int writer = -1;
    for (auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
         writer < 0 && std::chrono::steady_clock::now() < deadline;)
        if ((writer = ::open(in.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) < 0) ::usleep(10000);
    if (writer >= 0) {
        std::string mailbox = MAILBOX;
        EXPECT_EQ(::write(writer, mailbox.data(), mailbox.size()), static_cast<ssize_t>(mailbox.size()));
        ::close(writer);
    }
    runner.join();
    EXPECT_EQ(seen, program().banner);
    EXPECT_EQ(result.status, 0) << result.error;
}

// The output named as the program's own standard output, a pipe whose
// reader has gone: the bytes cannot reach anyone, so no success.
TEST_P(Frame, StandardOutputWithoutReaderIsNeverSuccess)
{
    test::write_file(in, MAILBOX);
    auto result = run({"in", "/dev/stdout"},
                      with([](test::RunOptions& o) { o.standard_output = test::Console::broken_pipe; }));
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.error, CLOSE);
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, Frame, testing::Values(&test::tolvane(), &test::merisk()),
                         [](const auto& info) { return std::string(info.param->name); });

}  // namespace
}  // namespace frame_test
