// The mailbox streams: the DOS text and binary modes, buffer-load
// boundaries, appending, the write-out rule and the open failures.

#include "stream.hpp"
#include "mailbox_support.hpp"
#include "posix/posix_calls.hpp"
#include "stream_internal.hpp"
#include "support.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <string>
#include <vector>

namespace {

using test::bytes;
using test::show;

// Puts the real system calls back after a test that replaced one.
struct RealCallsAfter {
    ~RealCallsAfter() { platform::system_calls = platform::REAL_SYSTEM_CALLS; }
};

std::string read_through(const std::string& path, const char* mode, std::size_t block = DEFAULT_BLOCK_SIZE)
{
    std::optional<std::string> got = support::read_through(path, mode, block);
    EXPECT_TRUE(got) << "reading " << path << " with " << mode;
    return got.value_or("");
}

void write_through(const std::string& path, const char* mode, std::string_view data,
                   std::size_t block = DEFAULT_BLOCK_SIZE)
{
    EXPECT_TRUE(support::write_through(path, mode, data, block)) << "writing " << path << " with " << mode;
}

struct ReadCase {
    const char* mode;
    const char* stored;
    const char* delivered;
};

TEST(StreamReading, ModesTranslateAsDos)
{
    const ReadCase cases[] = {
        {"r", "41 0D 0A 42 0D 43 0D", "41 0A 42 43"},  // every CR goes, not only before LF
        {"r", "41 1A 42", "41"},                       // 0x1A ends the input
        {"r", "1A 41", ""},
        {"r", "0D 0D 0D", ""},
        {"r", "", ""},
        {"rb", "0D 1A FF 00 0A", "0D 1A FF 00 0A"},  // binary changes nothing
        {"rb", "", ""},
        {"rt", "41 0D 0A 1A 42", "41 0A"},
        {"r+", "41 0D 0A", "41 0A"},  // "+" alone: default mode, text
        {"rx", "41 0D 0A", "41 0A"},  // an unknown letter: the default
        {"r+b", "41 0D 0A 1A", "41 0D 0A 1A"},
        {"rb+", "41 0D 0A 1A", "41 0D 0A 1A"},
        {"rbz", "0D 1A", "0D 1A"},     // later characters are ignored
        {"a+", "41 0D 0A 1A 42", ""},  // an output is never read, "+" or not
        {"a+b", "41 0D 0A", ""},
    };
    test::ScratchDir dir;
    std::string path = dir / "in";
    for (const auto& row : cases) {
        test::write_file(path, bytes(row.stored));
        EXPECT_EQ(show(read_through(path, row.mode)), show(bytes(row.delivered)))
            << row.mode << " of " << row.stored;
    }
}

TEST(StreamReading, FfIsAByteAndNotTheEnd)
{
    test::ScratchDir dir;
    test::write_file(dir / "in", bytes("FF 41"));
    MailboxStream* stream = open_stream((dir / "in").c_str(), "rb");
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(read_byte(*stream), 255);
    EXPECT_EQ(read_byte(*stream), 0x41);
    EXPECT_EQ(read_byte(*stream), END_OF_INPUT);
    EXPECT_EQ(close_stream(stream), 0);
}

// A CR, a 0x1A or a CR LF pair on either side of where one load ends and
// the next begins, with loads of every size the system might hand over.
TEST(StreamReading, LoadBoundariesChangeNothing)
{
    struct Pattern {
        const char* stored;
        const char* delivered;
        bool ends;
    };
    const Pattern patterns[] = {
        {"0D", "", false},
        {"1A", "", true},
        {"0D 0A", "0A", false},
        {"0D 0D 0A 0D", "0A", false},
    };
    const std::size_t blocks[] = {1, 7, 511, 512, 513, DEFAULT_BLOCK_SIZE};
    test::ScratchDir dir;
    std::string path = dir / "in";
    for (std::size_t block : blocks) {
        for (std::size_t offset : {510u, 511u, 512u, 513u, 1023u, 1024u}) {
            for (const auto& pattern : patterns) {
                std::string before(offset, 'x');
                test::write_file(path, before + bytes(pattern.stored) + "yz");
                std::string want = before + (pattern.ends ? "" : bytes(pattern.delivered) + "yz");
                EXPECT_EQ(read_through(path, "r", block), want)
                    << pattern.stored << " at " << offset << ", blocks of " << block;
                EXPECT_EQ(read_through(path, "rb", block), before + bytes(pattern.stored) + "yz");
            }
        }
    }
}

// The text reading drops CRs sixteen bytes at a time where the processor
// can, and a piece at a time elsewhere, in place: both give the same bytes,
// for CRs at every place of a 16-byte group, alone, in pairs, or filling
// it.
TEST(StreamReading, BothWaysOfDroppingCrsAgree)
{
    std::mt19937 random(512);
    std::vector<std::string> inputs = {"", "\r", "\r\r\r", std::string(40, '\r'), std::string(40, 'x')};
    for (std::size_t length : {15u, 16u, 17u, 31u, 32u, 33u, 100u})
        for (std::size_t at = 0; at < length; ++at) {
            std::string one(length, 'x');
            one[at] = '\r';
            inputs.push_back(one);
            if (at + 1 < length) one[at + 1] = '\r';
            inputs.push_back(one);
        }
    for (int density : {2, 8, 50})
        for (int n = 0; n < 200; ++n) {
            std::string text(random() % 520, 'a');
            for (char& c : text)
                if (random() % density == 0) c = random() % 2 ? '\r' : '\n';
            inputs.push_back(text);
        }
    for (const auto& input : inputs) {
        std::string want;
        for (char c : input)
            if (c != '\r') want += c;
        std::vector<char8_t> fast(input.begin(), input.end()), plain(input.begin(), input.end());
        std::size_t fast_count = drop_crs(fast.data(), fast.size());
        std::size_t plain_count = drop_crs_portable(plain.data(), plain.size());
        ASSERT_EQ(plain_count, want.size()) << show(input);
        ASSERT_EQ(fast_count, want.size()) << show(input);
        EXPECT_EQ(std::string(plain.begin(), plain.begin() + static_cast<long>(plain_count)), want);
        EXPECT_EQ(std::string(fast.begin(), fast.begin() + static_cast<long>(fast_count)), want)
            << show(input);
    }
}

struct WriteCase {
    const char* mode;
    const char* handed;
    const char* stored;
};

TEST(StreamWriting, ModesTranslateAsDos)
{
    const WriteCase cases[] = {
        {"a", "41 0A 42 0D 0A", "41 0D 0A 42 0D 0D 0A"},  // CR LF handed in: CR CR LF
        {"a+", "0A 0A 1A", "0D 0A 0D 0A 1A"},             // no 0x1A added or removed
        {"at", "0A", "0D 0A"},
        {"a+t", "0A", "0D 0A"},
        {"ab", "41 0A 42 0D 0A 1A FF 00", "41 0A 42 0D 0A 1A FF 00"},
        {"a+b", "0A 0D", "0A 0D"},
        {"ab+", "0A", "0A"},
        {"a", "", ""},
    };
    test::ScratchDir dir;
    int n = 0;
    for (const auto& row : cases) {
        std::string path = dir / ("out" + std::to_string(n++));
        write_through(path, row.mode, bytes(row.handed));
        EXPECT_EQ(show(test::read_file(path)), show(bytes(row.stored))) << row.mode << " of " << row.handed;
    }
}

// LF bytes around a write-out, and a block that has room for the CR of a
// CR LF pair but not the LF.
TEST(StreamWriting, TextLineEndsAcrossWriteOuts)
{
    const std::size_t blocks[] = {1, 2, 7, 511, 512, 513, DEFAULT_BLOCK_SIZE};
    test::ScratchDir dir;
    std::string path = dir / "out";
    for (std::size_t block : blocks) {
        for (std::size_t offset : {0u, 510u, 511u, 512u, 513u}) {
            std::string handed = std::string(offset, 'x') + "\n\n" + std::string(600, 'y') + "\n";
            std::string stored = std::string(offset, 'x') + "\r\n\r\n" + std::string(600, 'y') + "\r\n";
            test::remove(path);
            write_through(path, "a", handed, block);
            EXPECT_EQ(test::read_file(path), stored) << "LF at " << offset << ", blocks of " << block;
        }
    }
}

// Text writing stores LFs as CR LF sixteen bytes at a time where the
// processor can and the room is large, a piece at a time in a small block:
// the same bytes either way, for LFs alone, in runs and filling the text.
TEST(StreamWriting, TextIsTheSameInLargeAndSmallBlocks)
{
    std::mt19937 random(513);
    std::vector<std::string> texts = {std::string(700, '\n'), std::string(700, 'x')};
    for (int density : {2, 5, 60})
        for (int n = 0; n < 30; ++n) {
            std::string text(random() % 1500, 'a');
            for (char& c : text)
                if (random() % density == 0) c = random() % 4 ? '\n' : '\r';
            texts.push_back(text);
        }
    test::ScratchDir dir;
    for (const auto& text : texts) {
        std::string want;
        for (char c : text) want += c == '\n' ? std::string("\r\n") : std::string(1, c);
        for (std::size_t block : {std::size_t{7}, DEFAULT_BLOCK_SIZE}) {
            std::string path = dir / "out";
            test::remove(path);
            write_through(path, "a", text, block);
            ASSERT_EQ(test::read_file(path), want) << "blocks of " << block << ": " << show(text);
        }
    }
}

TEST(StreamWriting, AppendingKeepsWhatTheFileHolds)
{
    test::ScratchDir dir;
    std::string path = dir / "out";
    test::write_file(path, bytes("58 0D 0A"));
    write_through(path, "a+", bytes("41 0A"));
    write_through(path, "a+b", bytes("42 0A"));
    EXPECT_EQ(show(test::read_file(path)), show(bytes("58 0D 0A 41 0D 0A 42 0A")));

    std::string fresh = dir / "fresh";
    write_through(fresh, "a+b", "");
    EXPECT_TRUE(test::exists(fresh)) << "appending to a missing path creates the file";
}

TEST(StreamWriting, NewFileIsOrdinaryAndFollowsTheUmask)
{
    test::ScratchDir dir;
    mode_t old = ::umask(027);
    write_through(dir / "out", "a", "x");
    ::umask(old);
    struct stat info {};
    ASSERT_EQ(::stat((dir / "out").c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0640u);
}

// The writes the system is asked for, recorded through the seam.
std::vector<std::size_t> recorded_writes;
ssize_t recording_write(int fd, const void* data, std::size_t count)
{
    recorded_writes.push_back(count);
    return platform::REAL_SYSTEM_CALLS.write(fd, data, count);
}

// With blocks of 512 every write-out of the stream shows as one system
// call: 512 bytes go when the 513th is handed over, the last at the close.
TEST(StreamWriting, FullBufferIsWrittenOutWhenTheNextByteArrives)
{
    test::ScratchDir dir;
    RealCallsAfter restore;
    MailboxStream* stream = open_stream((dir / "out").c_str(), "a+b", 512);
    ASSERT_NE(stream, nullptr);
    recorded_writes.clear();
    platform::system_calls.write = recording_write;
    for (int i = 0; i < 512; ++i) write_byte(*stream, 'x');
    EXPECT_TRUE(recorded_writes.empty());
    write_byte(*stream, 'y');
    EXPECT_EQ(recorded_writes, std::vector<std::size_t>{512});
    EXPECT_EQ(close_stream(stream), 0);
    EXPECT_EQ(recorded_writes, (std::vector<std::size_t>{512, 1}));
    EXPECT_EQ(test::read_file(dir / "out"), std::string(512, 'x') + "y");
}

// The filters' fast path: moving the spans between control-A bytes to
// another stream gives the bytes `read_byte` delivers, in both modes and
// with every block size, also after bytes were taken one at a time.
TEST(StreamSpans, CopyUntilMovesWhatReadByteDelivers)
{
    test::ScratchDir dir;
    std::string path = dir / "in";
    std::string copied = dir / "copied";
    std::string lines;
    for (int i = 0; i < 100; ++i) lines += "line " + std::to_string(i) + "\r\n\x01\x01\r\r";
    const std::string files[] = {lines + bytes("41 1A 42"), bytes("01*1100 41"), bytes("0D*700 41 01"), ""};
    for (std::size_t block : {std::size_t{1}, std::size_t{7}, std::size_t{512}, DEFAULT_BLOCK_SIZE}) {
        for (const auto& stored : files) {
            test::write_file(path, stored);
            for (const char* mode : {"rb", "r"}) {
                for (std::size_t first : {0u, 1u, 513u}) {
                    std::string want = read_through(path, mode);
                    MailboxStream* in = open_stream(path.c_str(), mode, block);
                    test::remove(copied);
                    MailboxStream* out = open_stream(copied.c_str(), "ab", block);
                    ASSERT_TRUE(in && out);
                    for (std::size_t n = 0; n < first; ++n) write_byte(*out, read_byte(*in));
                    for (int byte; (byte = copy_until(*in, *out, CONTROL_A)) != END_OF_INPUT;)
                        write_byte(*out, byte);
                    EXPECT_EQ(read_byte(*in), END_OF_INPUT);
                    EXPECT_EQ(close_stream(in), 0);
                    EXPECT_EQ(close_stream(out), 0);
                    std::string got = test::read_file(copied);
                    if (first > want.size()) got.resize(want.size());  // END_OF_INPUT written as 0xFF
                    EXPECT_EQ(show(got), show(want))
                        << mode << ", blocks of " << block << ", " << first << " bytes first";
                }
            }
        }
    }
}

// A block is written out whole when the next byte comes, and the first
// write-out to an existing file ends where a block of the file ends.
TEST(StreamWriting, WriteOutsAreWholeBlocksAtTheFilesBlockPlaces)
{
    test::ScratchDir dir;
    RealCallsAfter restore;
    test::write_file(dir / "out", std::string(100, 'o'));
    MailboxStream* stream = open_stream((dir / "out").c_str(), "a+b", 512);
    ASSERT_NE(stream, nullptr);
    recorded_writes.clear();
    platform::system_calls.write = recording_write;
    std::string data(2000, 'd');
    write_span(*stream, reinterpret_cast<const char8_t*>(data.data()), data.size());
    EXPECT_EQ(recorded_writes, (std::vector<std::size_t>{412, 512, 512, 512}));
    EXPECT_EQ(close_stream(stream), 0);
    EXPECT_EQ(recorded_writes, (std::vector<std::size_t>{412, 512, 512, 512, 52}));
    EXPECT_EQ(test::read_file(dir / "out"), std::string(100, 'o') + data);
}

TEST(StreamWriting, TextLineEndWritesOutAFullBlock)
{
    test::ScratchDir dir;
    RealCallsAfter restore;
    MailboxStream* stream = open_stream((dir / "out").c_str(), "a+", 512);
    ASSERT_NE(stream, nullptr);
    recorded_writes.clear();
    platform::system_calls.write = recording_write;
    for (int i = 0; i < 512; ++i) EXPECT_EQ(write_byte(*stream, 'x'), 'x');
    EXPECT_TRUE(recorded_writes.empty());
    EXPECT_EQ(write_byte(*stream, '\n'), '\n');
    EXPECT_EQ(recorded_writes, std::vector<std::size_t>{512});
    write_byte(*stream, 'y');
    EXPECT_EQ(close_stream(stream), 0);
    EXPECT_EQ(recorded_writes, (std::vector<std::size_t>{512, 3}));
    EXPECT_EQ(test::read_file(dir / "out"), std::string(512, 'x') + "\r\ny");

    MailboxStream* full = open_stream("/dev/full", "a+b");
    ASSERT_NE(full, nullptr);
    write_byte(*full, 'x');
    write_byte(*full, '\n');  // a line end writes out a device, which fails
    EXPECT_EQ(write_byte(*full, 'y'), -1);
    EXPECT_EQ(close_stream(full), -1);
}

// /dev/null is a character device, so its stream is line-buffered: a
// write-out follows every LF and every CR.
TEST(StreamWriting, CharacterDeviceIsLineBuffered)
{
    RealCallsAfter restore;
    MailboxStream* stream = open_stream("/dev/null", "ab");
    ASSERT_NE(stream, nullptr);
    recorded_writes.clear();
    platform::system_calls.write = recording_write;
    for (char c : std::string("ab\ncd\ref")) write_byte(*stream, c);
    EXPECT_EQ(recorded_writes, (std::vector<std::size_t>{3, 3}));
    EXPECT_EQ(close_stream(stream), 0);
    EXPECT_EQ(recorded_writes, (std::vector<std::size_t>{3, 3, 2}));
}

ssize_t trickling_write(int fd, const void* data, std::size_t count)
{
    return platform::REAL_SYSTEM_CALLS.write(fd, data, count < 3 ? count : 3);
}
ssize_t stuck_write(int, const void*, std::size_t) { return 0; }

TEST(StreamWriting, ShortWritesAreContinuedAndNoProgressFails)
{
    test::ScratchDir dir;
    RealCallsAfter restore;
    std::string data(2000, 'm');
    platform::system_calls.write = trickling_write;
    write_through(dir / "trickle", "ab", data);
    EXPECT_EQ(test::read_file(dir / "trickle"), data);

    platform::system_calls.write = stuck_write;
    MailboxStream* stream = open_stream((dir / "stuck").c_str(), "ab");
    ASSERT_NE(stream, nullptr);
    write_byte(*stream, 'x');
    EXPECT_EQ(close_stream(stream), -1);
}

TEST(StreamFailures, ReadErrorLooksLikeTheEndAndIsReportedAtTheClose)
{
    // Reading this process's memory at offset 0 fails with EIO.
    for (const char* mode : {"rb", "r"}) {
        MailboxStream* stream = open_stream("/proc/self/mem", mode);
        ASSERT_NE(stream, nullptr);
        EXPECT_EQ(read_byte(*stream), END_OF_INPUT);
        EXPECT_EQ(read_byte(*stream), END_OF_INPUT);
        EXPECT_EQ(close_stream(stream), -1) << mode;
    }
}

TEST(StreamFailures, FullDeviceFailsAndTakesNothingMore)
{
    MailboxStream* stream = open_stream("/dev/full", "a+");
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(write_byte(*stream, 'x'), 'x');
    write_byte(*stream, '\n');  // the line end writes out, which fails
    EXPECT_EQ(write_byte(*stream, 'y'), -1);
    EXPECT_EQ(close_stream(stream), -1);
}

TEST(StreamFailures, OpenIsRefused)
{
    test::ScratchDir dir;
    test::write_file(dir / "file", "x");
    ::mkdir((dir / "folder").c_str(), 0777);
    struct Row {
        std::string path;
        const char* mode;
    };
    const Row rows[] = {
        {dir / "missing", "r"},
        {dir / "missing", "rb"},
        {dir / "folder", "r"},  // POSIX would open a folder for reading
        {dir / "folder", "a+"},
        {dir / "folder", "a+b"},
        {dir / "no-such-folder/out", "a+"},
        {dir / "file", "w"},  // only "r" and "a" are modes; "w" would empty the file
        {dir / "file", ""},
        {dir / "file", "x"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(open_stream(row.path.c_str(), row.mode), nullptr) << row.path << " " << row.mode;
    EXPECT_EQ(test::read_file(dir / "file"), "x");
}

TEST(StreamHandles, ProbeOpensReadableFilesOnly)
{
    test::ScratchDir dir;
    test::write_file(dir / "empty", "");
    ::mkdir((dir / "folder").c_str(), 0777);
    platform::FileHandle handle = open_handle((dir / "empty").c_str());
    EXPECT_GE(handle, 0);
    EXPECT_EQ(close_handle(handle), 0);
    EXPECT_EQ(open_handle((dir / "missing").c_str()), -1);
    EXPECT_FALSE(test::exists(dir / "missing")) << "the probe never creates";
    EXPECT_EQ(open_handle((dir / "folder").c_str()), -1);
    EXPECT_EQ(close_handle(-1), -1);
}

TEST(StreamExit, OpenStreamsAreWrittenOutAndClosed)
{
    test::ScratchDir dir;
    MailboxStream* one = open_stream((dir / "one").c_str(), "a+");
    MailboxStream* two = open_stream((dir / "two").c_str(), "a+b");
    ASSERT_TRUE(one && two);
    write_byte(*one, '\n');
    write_byte(*two, '\n');
    close_open_streams();
    EXPECT_EQ(test::read_file(dir / "one"), "\r\n");
    EXPECT_EQ(test::read_file(dir / "two"), "\n");
}

}  // namespace
