// The mailbox streams on POSIX, where the system calls can be watched and
// failed: the write-out rule, line-buffered devices, short writes, real
// read and write failures, and the streams written out at the exit.  The
// stream modes themselves are the catalogue's (stream_modes_test.cpp), and
// the text rule on each fast path is every host's (text_mode_test.cpp).

#include "stream.hpp"
#include "mailbox_support.hpp"
#include "platform.hpp"
#include "posix/posix_calls.hpp"
#include "support.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

namespace {

// Puts the real system calls back after a test that replaced one.
struct RealCallsAfter {
    ~RealCallsAfter() { platform::system_calls = platform::REAL_SYSTEM_CALLS; }
};

void write_through(const std::string& path, const char* mode, std::string_view data,
                   std::size_t block = DEFAULT_BLOCK_SIZE)
{
    EXPECT_TRUE(support::write_through(path, mode, data, block)) << "writing " << path << " with " << mode;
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
    EXPECT_EQ(write_byte(*stream, '\n'), -1) << "the line end writes out, which fails";
    EXPECT_EQ(write_byte(*stream, 'y'), -1);
    EXPECT_EQ(close_stream(stream), -1);
    // A block that fills without a line end: the byte that finds it full
    // writes it out, which fails, and is not taken, in either mode.
    for (const char* mode : {"ab", "a"}) {
        stream = open_stream("/dev/full", mode, 4);
        ASSERT_NE(stream, nullptr);
        for (char byte : std::string("abcd")) EXPECT_EQ(write_byte(*stream, byte), byte) << mode;
        EXPECT_EQ(write_byte(*stream, 'e'), -1) << mode;
        EXPECT_EQ(close_stream(stream), -1) << mode;
    }
}

// The host's calls give what platform.hpp promises, with real faults: the
// bytes moved, 0 at the end, and -1 at a failure, a read error of
// /proc/self/mem and the full device among them.
TEST(PlatformCalls, GiveWhatThePlatformPromises)
{
    test::ScratchDir dir;
    const std::string name = dir / "three";
    test::write_file(name, "abc");
    char data[8] = {};
    platform::FileFacts facts;
    platform::FileHandle file = platform::open_file(name.c_str(), platform::OpenFor::reading, facts);
    ASSERT_NE(file, platform::NO_FILE);
    EXPECT_EQ(platform::read_file(file, data, sizeof data), 3) << "the bytes there";
    EXPECT_EQ(platform::read_file(file, data, sizeof data), 0) << "the end";
    EXPECT_EQ(platform::close_file(file), 0);
    file = platform::open_file("/proc/self/mem", platform::OpenFor::reading, facts);
    ASSERT_NE(file, platform::NO_FILE);
    EXPECT_EQ(platform::read_file(file, data, sizeof data), -1) << "a read error";
    EXPECT_EQ(platform::close_file(file), 0);
    file = platform::open_file("/dev/full", platform::OpenFor::appending, facts);
    ASSERT_NE(file, platform::NO_FILE);
    EXPECT_EQ(platform::write_file(file, data, 2), -1) << "a full device";
    EXPECT_EQ(platform::close_file(file), 0);
}

// A file is known by its device and its inode together: two files of
// two file systems may have the same inode number.  fstat tells each file
// here as inode 7, on the device the test chooses.
dev_t told_device = 0;
int fstat_as_inode_seven(int fd, struct stat* info)
{
    int result = ::fstat(fd, info);
    if (result == 0 && S_ISREG(info->st_mode)) {
        info->st_ino = 7;
        info->st_dev = told_device++;
    }
    return result;
}

TEST(StreamFiles, OneInodeOnTwoDevicesIsTwoFiles)
{
    test::ScratchDir dir;
    test::write_file(dir / "one", "x");
    test::write_file(dir / "other", "y");
    for (dev_t step : {dev_t{0}, dev_t{1}}) {
        RealCallsAfter restore;
        platform::system_calls.fstat = fstat_as_inode_seven;
        told_device = 0;
        MailboxStream* one = open_stream((dir / "one").c_str(), "rb");
        told_device -= step;  // the other on the same device, or the next
        MailboxStream* other = open_stream((dir / "other").c_str(), "ab");
        ASSERT_TRUE(one && other);
        EXPECT_EQ(same_file(*one, *other), step == 1) << "devices apart: " << 1 - step;
        close_stream(one);
        close_stream(other);
    }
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
