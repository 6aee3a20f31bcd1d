// A mailbox larger than 4 GiB as the input, where a 32-bit size or offset
// would wrap.  It moves 4 GiB through each program, so it runs with the
// benchmarks.  The input is sparse, so it costs neither disk nor time to
// make, and the output a FIFO, so that nothing lands on disk.

#include "posix/fifo_reader.hpp"
#include "programs.hpp"
#include "support.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

using test::bytes;

constexpr off_t FOUR_GIB = test::FOUR_GIB;

// What a reader of the output must see: pieces of bytes, and long
// stretches of zero bytes given as their length.
struct Piece {
    std::string bytes;
    off_t zeros = 0;
};

// Checks what a FIFO's reader is handed against `want` as it comes, so
// that gigabytes pass without being kept.
class FifoCheck {
  public:
    explicit FifoCheck(std::vector<Piece> want)
        : want_(std::move(want)), zero_chunk_(std::size_t{1} << 20, '\0')
    {
    }

    // Takes one piece of what was read; false at the first difference.
    bool take(std::string_view chunk)
    {
        for (std::size_t at = 0; at < chunk.size();) {
            if (piece_ == want_.size()) {
                difference_ = "more bytes than expected";
                return false;
            }
            const Piece& p = want_[piece_];
            off_t length = p.zeros > 0 ? p.zeros : static_cast<off_t>(p.bytes.size());
            std::size_t take =
                std::min({static_cast<std::size_t>(length - within_), chunk.size() - at, zero_chunk_.size()});
            const char* expected = p.zeros > 0 ? zero_chunk_.data() : p.bytes.data() + within_;
            if (std::memcmp(chunk.data() + at, expected, take) != 0) {
                difference_ = "a difference in piece " + std::to_string(piece_);
                return false;
            }
            at += take;
            within_ += static_cast<off_t>(take);
            if (within_ == length) {
                ++piece_;
                within_ = 0;
            }
        }
        total_ += static_cast<off_t>(chunk.size());
        return true;
    }

    // The first difference, or an empty string, once the reader is done.
    std::string difference() const
    {
        if (difference_.empty() && piece_ != want_.size())
            return "the output ends early, in piece " + std::to_string(piece_);
        return difference_;
    }
    off_t total() const { return total_; }

  private:
    std::vector<Piece> want_;
    const std::string zero_chunk_;
    std::size_t piece_ = 0;
    off_t within_ = 0;  // bytes of the current piece already seen
    off_t total_ = 0;
    std::string difference_;
};

class LargeInput : public testing::TestWithParam<const test::Program*> {};

// An input past 4 GiB: a message, gigabytes of zero bytes in its text (an
// ordinary byte to both programs), and a second message.  The output is
// a FIFO, so that nothing lands on disk; to tolvane a FIFO is an output
// that existed, so its first run is dropped.
TEST_P(LargeInput, WholeMailboxIsConverted)
{
    const test::Program& program = *GetParam();
    test::ScratchDir dir;
    const off_t zeros = FOUR_GIB + 4096;
    const std::string mailbox = bytes(test::SMALL_MAILBOX);
    test::make_sparse(dir / "in", mailbox, static_cast<std::uint64_t>(zeros), mailbox);
    ASSERT_EQ(::mkfifo((dir / "out").c_str(), 0666), 0);
    // What to expect: the conversion of the same mailbox with ten zero
    // bytes, into an output that exists, as a FIFO does, with the ten
    // stretched to the gigabytes.
    const std::string ten(10, '\0');
    test::write_file(dir / "small", mailbox + ten + mailbox);
    test::write_file(dir / "small-out", "");
    ASSERT_EQ(test::run(program.path, {dir / "small", dir / "small-out"}).status, 0);
    const std::string small = test::read_file(dir / "small-out");
    const std::size_t at = small.find(ten);
    ASSERT_NE(at, std::string::npos);
    std::vector<Piece> want = {{small.substr(0, at)}, {"", zeros}, {small.substr(at + ten.size())}};

    FifoCheck check(want);
    test::FifoReader reader(dir / "out", std::chrono::milliseconds{0},
                            [&check](std::string_view chunk) { return check.take(chunk); });
    // The output is a FIFO, so only the console files land on disk.
    test::RunOptions options;
    options.time_limit = 900;
    options.file_size_limit = static_cast<long>(test::RUN_FILE_SIZE_FLOOR);
    auto start = std::chrono::steady_clock::now();
    auto result = test::run(program.path, {dir / "in", dir / "out"}, options);
    reader.finish();
    std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
    off_t total = check.total();

    EXPECT_EQ(result.status, 0) << result.error;
    EXPECT_EQ(check.difference(), "");
    EXPECT_GT(total, FOUR_GIB);
    std::cout << program.name << ": " << total << " bytes out in " << seconds.count() << " s, "
              << static_cast<double>(total) / seconds.count() / 1e6 << " MB/s\n";
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, LargeInput, testing::Values(&test::tolvane(), &test::merisk()),
                         [](const auto& info) { return std::string(info.param->name); });

}  // namespace
