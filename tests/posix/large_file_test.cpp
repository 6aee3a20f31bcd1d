// A mailbox larger than 4 GiB as the input, where a 32-bit size or offset
// would wrap.  It moves 4 GiB through each program, so it runs with the
// benchmarks.  The input is sparse, so it costs neither disk nor time to
// make, and the output a FIFO, so that nothing lands on disk.

#include "programs.hpp"
#include "support.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>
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

// Reads a FIFO to its end and checks it against `want` as it goes, so
// that gigabytes pass without being kept.  Gives a description of the
// first difference, or an empty string.
std::string check_fifo(const std::string& path, const std::vector<Piece>& want, off_t& total)
{
    int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) return "cannot open the FIFO";
    std::vector<char> chunk(1 << 20);
    const std::vector<char> zero_chunk(chunk.size(), '\0');
    std::size_t piece = 0;
    off_t within = 0;  // bytes of the current piece already seen
    total = 0;
    std::string difference;
    for (ssize_t got; (got = ::read(fd, chunk.data(), chunk.size())) > 0 && difference.empty();) {
        const auto count = static_cast<std::size_t>(got);
        for (std::size_t at = 0; at < count && difference.empty();) {
            if (piece == want.size()) {
                difference = "more bytes than expected";
                break;
            }
            const Piece& p = want[piece];
            off_t length = p.zeros > 0 ? p.zeros : static_cast<off_t>(p.bytes.size());
            std::size_t take = std::min(static_cast<std::size_t>(length - within), count - at);
            const char* expected = p.zeros > 0 ? zero_chunk.data() : p.bytes.data() + within;
            if (std::memcmp(chunk.data() + at, expected, take) != 0)
                difference = "a difference in piece " + std::to_string(piece);
            at += take;
            within += static_cast<off_t>(take);
            if (within == length) {
                ++piece;
                within = 0;
            }
        }
        total += got;
    }
    ::close(fd);
    if (difference.empty() && piece != want.size())
        difference = "the output ends early, in piece " + std::to_string(piece);
    return difference;
}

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

    std::string difference;
    off_t total = 0;
    std::thread reader([&] { difference = check_fifo(dir / "out", want, total); });
    test::RunOptions options;
    options.time_limit = 900;
    auto start = std::chrono::steady_clock::now();
    auto result = test::run(program.path, {dir / "in", dir / "out"}, options);
    reader.join();
    std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;

    EXPECT_EQ(result.status, 0) << result.error;
    EXPECT_EQ(difference, "");
    EXPECT_GT(total, FOUR_GIB);
    std::cout << program.name << ": " << total << " bytes out in " << seconds.count() << " s, "
              << static_cast<double>(total) / seconds.count() / 1e6 << " MB/s\n";
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, LargeInput, testing::Values(&test::tolvane(), &test::merisk()),
                         [](const auto& info) { return std::string(info.param->name); });

}  // namespace
