// The stream-mode table of the catalogue through this host's platform layer
// (POSIX, Windows, or the DOS one over the simulated DOS), with blocks of
// every size around a load and a write-out, and the streams' other
// promises that every host keeps: 0xFF is a byte, spans move what
// read_byte delivers, and a refused open gives no stream.

#include "catalogue/stream_modes.hpp"
#include "catalogue/in_process.hpp"
#include "catalogue/layout.hpp"
#include "fast_path_tests.hpp"
#include "file_policy.hpp"
#include "mailbox_support.hpp"
#include "support.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace {

using test::bytes;
using test::show;

const std::size_t BLOCKS[] = {1, 7, 511, 512, 513, DEFAULT_BLOCK_SIZE};

// Runs `work` with the scratch folder as the place that names are taken
// in, so that "IN" and "OUT" name its files on every host; on each fast
// path.
class Streams : public OnEachFastPath {
  protected:
    void in_folder(const std::function<void()>& work)
    {
        test::Deadline deadline("a stream in this process");
        catalogue::in_process::enter(catalogue::path_of({}, dir.path()),
                                     catalogue::path_of({}, console / "out"),
                                     catalogue::path_of({}, console / "err"));
        work();
        catalogue::in_process::leave();
    }
    std::optional<std::string> read(const char* mode, std::size_t block)
    {
        std::optional<std::string> got;
        in_folder([&] { got = support::read_through("IN", mode, block, path()); });
        return got;
    }
    bool write(const char* mode, const std::string& data, std::size_t block)
    {
        bool done = false;
        in_folder([&] { done = support::write_through("OUT", mode, data, block, path()); });
        return done;
    }
    test::ScratchDir dir;
    test::ScratchDir console;
};

TEST_P(Streams, ReadingTranslatesAsDos)
{
    for (const auto& row : catalogue::READ_CASES) {
        test::write_file(dir / "IN", bytes(row.stored));
        for (std::size_t block : BLOCKS) {
            std::optional<std::string> got = read(row.mode, block);
            ASSERT_TRUE(got) << row.mode << " of " << row.stored;
            EXPECT_EQ(show(*got), show(bytes(row.delivered)))
                << row.mode << " of " << row.stored << ", blocks of " << block;
        }
    }
}

TEST_P(Streams, WritingTranslatesAsDos)
{
    for (const auto& row : catalogue::WRITE_CASES) {
        for (std::size_t block : BLOCKS) {
            test::remove(dir / "OUT");
            ASSERT_TRUE(write(row.mode, bytes(row.handed), block)) << row.mode << " of " << row.handed;
            EXPECT_EQ(show(test::read_file(dir / "OUT")), show(bytes(row.stored)))
                << row.mode << " of " << row.handed << ", blocks of " << block;
        }
    }
}

TEST_P(Streams, AppendingKeepsWhatTheFileHolds)
{
    for (const auto& row : catalogue::APPEND_CASES) {
        for (std::size_t block : BLOCKS) {
            test::write_file(dir / "OUT", bytes(catalogue::EARLIER));
            ASSERT_TRUE(write(row.mode, bytes(row.handed), block));
            EXPECT_EQ(show(test::read_file(dir / "OUT")), show(bytes(row.stored)))
                << row.mode << " of " << row.handed << ", blocks of " << block;
        }
    }
    test::remove(dir / "OUT");
    ASSERT_TRUE(write("a+b", "", DEFAULT_BLOCK_SIZE));
    EXPECT_TRUE(test::exists(dir / "OUT")) << "appending to a missing file creates it";
}

// "+" is update access: a file that may be read but not written opens for
// "rb" and is refused to "rb+".  Root is never refused an open, so the
// host runs these where it refuses one.
TEST_P(Streams, PlusAsksToWriteTheFile)
{
    // On POSIX as root that is a child process that becomes another user.
    if (std::string why = test::why_no_other_user();
        catalogue::in_process::host() == catalogue::POSIX && !why.empty())
        GTEST_SKIP() << why;
    const std::filesystem::path folder = catalogue::path_of({}, dir.path());
    catalogue::lay_out(folder, {{catalogue::Prepared::read_only, "IN", bytes(catalogue::READ_ONLY_STORED)}});
    for (const auto& row : catalogue::READ_ONLY_CASES) {
        bool as_the_row_says = false;
        in_folder([&] {
            as_the_row_says = catalogue::in_process::where_read_only_is_refused([&] {
                std::optional<std::string> got =
                    support::read_through("IN", row.mode, DEFAULT_BLOCK_SIZE, path());
                return row.delivered ? got == bytes(row.delivered) : !got;
            });
        });
        EXPECT_TRUE(as_the_row_says) << row.mode << " on a read-only file: "
                                     << (row.delivered ? "delivers " + std::string(row.delivered)
                                                       : "refused");
    }
    catalogue::make_writable(folder);
    EXPECT_EQ(show(test::read_file(dir / "IN")), show(bytes(catalogue::READ_ONLY_STORED)));
}

TEST_P(Streams, FfIsAByteAndNotTheEnd)
{
    test::write_file(dir / "IN", bytes("FF 41"));
    int got[4] = {};
    in_folder([&] {
        MailboxStream* stream = open_stream("IN", "rb", DEFAULT_BLOCK_SIZE, path());
        if (!stream) return;
        for (int& byte : got) byte = read_byte(*stream);
        got[3] = close_stream(stream);
    });
    EXPECT_EQ(got[0], 255);
    EXPECT_EQ(got[1], 0x41);
    EXPECT_EQ(got[2], -1) << "END_OF_INPUT is -1";
    EXPECT_EQ(got[3], 0);
}

// The filters' fast path: moving the spans between control-A bytes to
// another stream gives the bytes `read_byte` delivers, in both modes and
// with every block size, also after bytes were taken one at a time.
TEST_P(Streams, CopyUntilMovesWhatReadByteDelivers)
{
    std::string lines;
    for (int i = 0; i < 100; ++i) lines += "line " + std::to_string(i) + "\r\n\x01\x01\r\r";
    const std::string files[] = {lines + bytes("41 1A 42"), bytes("01*1100 41"), bytes("0D*700 41 01"), ""};
    for (std::size_t block : BLOCKS) {
        for (const auto& stored : files) {
            test::write_file(dir / "IN", stored);
            for (const char* mode : {"rb", "r"}) {
                std::optional<std::string> want = read(mode, DEFAULT_BLOCK_SIZE);
                ASSERT_TRUE(want);
                for (std::size_t first : {0u, 1u, 513u}) {
                    test::remove(dir / "OUT");
                    bool clean = false;
                    in_folder([&] {
                        MailboxStream* in = open_stream("IN", mode, block, path());
                        MailboxStream* out = open_stream("OUT", "ab", block, path());
                        if (!in || !out) return;
                        for (std::size_t n = 0; n < first; ++n) write_byte(*out, read_byte(*in));
                        for (int byte; (byte = copy_until(*in, *out, CONTROL_A)) != END_OF_INPUT;)
                            write_byte(*out, byte);
                        clean = read_byte(*in) == END_OF_INPUT;
                        clean = close_stream(in) == 0 && clean;
                        clean = close_stream(out) == 0 && clean;
                    });
                    EXPECT_TRUE(clean);
                    std::string got = test::read_file(dir / "OUT");
                    if (first > want->size()) got.resize(want->size());  // END_OF_INPUT written as 0xFF
                    EXPECT_EQ(show(got), show(*want))
                        << mode << ", blocks of " << block << ", " << first << " bytes first";
                }
            }
        }
    }
}

TEST_P(Streams, RefusedOpensGiveNoStream)
{
    test::write_file(dir / "FILE", "x");
    std::filesystem::create_directory(catalogue::path_of({}, dir / "DIR"));
    struct Row {
        const char* path;
        const char* mode;
    };
    // Only "r" and "a" begin a mode: "w" would empty the file.
    const Row rows[] = {
        {"MISSING", "r"},    {"MISSING", "rb"}, {"DIR", "r"}, {"DIR", "a+"}, {"DIR", "a+b"},
        {"NODIR/OUT", "a+"}, {"FILE", "w"},     {"FILE", ""}, {"FILE", "x"},
    };
    for (const auto& row : rows) {
        MailboxStream* stream = nullptr;
        in_folder([&] { stream = open_stream(row.path, row.mode); });
        EXPECT_EQ(stream, nullptr) << row.path << " " << row.mode;
        if (stream) close_stream(stream);
    }
    EXPECT_EQ(test::read_file(dir / "FILE"), "x");
    EXPECT_FALSE(test::exists(dir / "MISSING")) << "reading never creates";
}

TEST_P(Streams, ProbeOpensReadableFilesOnly)
{
    test::write_file(dir / "EMPTY", "");
    std::filesystem::create_directory(catalogue::path_of({}, dir / "DIR"));
    platform::FileHandle empty = platform::NO_FILE, missing = 0, folder = 0;
    int closed = 0, closed_nothing = 0;
    in_folder([&] {
        empty = open_handle("EMPTY");
        closed = close_handle(empty);
        missing = open_handle("MISSING");
        folder = open_handle("DIR");
        closed_nothing = close_handle(platform::NO_FILE);
    });
    EXPECT_GE(empty, 0);
    EXPECT_EQ(closed, 0);
    EXPECT_EQ(missing, -1);
    EXPECT_FALSE(test::exists(dir / "MISSING")) << "the probe never creates";
    EXPECT_EQ(folder, -1);
    EXPECT_EQ(closed_nothing, -1);
}

ON_EACH_FAST_PATH(Streams);

}  // namespace
