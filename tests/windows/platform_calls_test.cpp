// What the Windows layer makes of the system's answers, the ones Wine never
// gives included, told through the call table (windows_calls.hpp): a file
// past 4 GiB, a folder and identities one bit apart from
// GetFileInformationByHandle; reads, writes and closes that fail or take
// part, and counts past what a DWORD holds; a refused open, after which no
// handle is asked about.  And the error mode the programs run in.

#include "file_policy.hpp"
#include "platform.hpp"
#include "support.hpp"
#include "windows/windows_calls.hpp"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <initializer_list>
#include <string>

namespace {

using platform::FileFacts;
using platform::FileKind;

// What GetFileInformationByHandle tells of every handle; null: it fails.
const BY_HANDLE_FILE_INFORMATION* told = nullptr;

BOOL WINAPI telling_file_information(HANDLE, LPBY_HANDLE_FILE_INFORMATION information)
{
    if (!told) {
        SetLastError(ERROR_INVALID_FUNCTION);
        return FALSE;
    }
    *information = *told;
    return TRUE;
}

BY_HANDLE_FILE_INFORMATION information(DWORD attributes, DWORD size_high, DWORD size_low)
{
    BY_HANDLE_FILE_INFORMATION information{};
    information.dwFileAttributes = attributes;
    information.nFileSizeHigh = size_high;
    information.nFileSizeLow = size_low;
    information.dwVolumeSerialNumber = 0x12345678;
    information.nFileIndexHigh = 0x9ABCDEF0;
    information.nFileIndexLow = 0x0FEDCBA9;
    information.nNumberOfLinks = 1;
    return information;
}

// A real disk file, opened through the layer, of which the system then
// tells what the test says.
class OpenFile : public testing::Test {
  protected:
    OpenFile()
    {
        test::write_file(path, "mail");
        platform::system_calls.file_information = telling_file_information;
    }
    ~OpenFile() override { platform::system_calls = platform::REAL_SYSTEM_CALLS; }

    FileFacts facts_told(const BY_HANDLE_FILE_INFORMATION* information)
    {
        told = information;
        FileFacts facts;
        platform::FileHandle file = platform::open_file(path.c_str(), platform::OpenFor::appending, facts);
        EXPECT_NE(file, platform::NO_FILE);
        if (file != platform::NO_FILE) {
            EXPECT_EQ(platform::close_file(file), 0);
        }
        return facts;
    }

    test::ScratchDir dir;
    std::string path = dir / "mailbox";
};

struct Told {
    const char* what;
    bool tells;  // false: GetFileInformationByHandle fails
    DWORD attributes;
    DWORD size_high;
    DWORD size_low;
    FileKind kind;
    std::uint64_t size;
    unsigned identity_length;
};

const Told TOLD[] = {
    {"a file past 4 GiB", true, FILE_ATTRIBUTE_ARCHIVE, 1, 100, FileKind::disk, 4294967396u, 12},
    {"a file of 2 GiB", true, FILE_ATTRIBUTE_NORMAL, 0, 0x80000000, FileKind::disk, 2147483648u, 12},
    {"the largest size", true, FILE_ATTRIBUTE_ARCHIVE, 0xFFFFFFFF, 0xFFFFFFFF, FileKind::disk,
     18446744073709551615u, 12},
    {"a read-only file of 16 GiB", true, FILE_ATTRIBUTE_READONLY, 4, 0, FileKind::disk, 17179869184u, 12},
    // CreateFileW opens no folder without FILE_FLAG_BACKUP_SEMANTICS, but
    // a file system may: the layer looks all the same.
    {"a folder", true, FILE_ATTRIBUTE_DIRECTORY, 0, 0, FileKind::folder, 0, 0},
    {"a read-only folder", true, FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY, 0, 0, FileKind::folder,
     0, 0},
    {"nothing, the call failing", false, 0, 0, 0, FileKind::unknown, 0, 0},
};

TEST_F(OpenFile, TellsWhatTheSystemSaysOfIt)
{
    for (const Told& row : TOLD) {
        SCOPED_TRACE(row.what);
        BY_HANDLE_FILE_INFORMATION about = information(row.attributes, row.size_high, row.size_low);
        FileFacts facts = facts_told(row.tells ? &about : nullptr);
        EXPECT_EQ(facts.kind, row.kind);
        EXPECT_EQ(facts.size, row.size);
        EXPECT_EQ(static_cast<unsigned>(facts.identity.length), row.identity_length);
    }
}

// Two names of one file have one identity; files whose volume serial
// numbers or file indexes differ in any one bit are two files, however
// alike the rest.
TEST_F(OpenFile, IdentitiesOneBitApartAreTwoFiles)
{
    const BY_HANDLE_FILE_INFORMATION one = information(FILE_ATTRIBUTE_ARCHIVE, 0, 4);
    FileFacts first = facts_told(&one);
    EXPECT_TRUE(files::same_file(first, facts_told(&one)));
    const std::pair<const char*, DWORD BY_HANDLE_FILE_INFORMATION::*> PARTS[] = {
        {"the volume serial number", &BY_HANDLE_FILE_INFORMATION::dwVolumeSerialNumber},
        {"the file index's high part", &BY_HANDLE_FILE_INFORMATION::nFileIndexHigh},
        {"the file index's low part", &BY_HANDLE_FILE_INFORMATION::nFileIndexLow},
    };
    for (const auto& [what, part] : PARTS) {
        for (int bit = 0; bit < 32; ++bit) {
            BY_HANDLE_FILE_INFORMATION other = one;
            other.*part ^= DWORD{1} << bit;
            EXPECT_FALSE(files::same_file(first, facts_told(&other))) << what << ", bit " << bit;
        }
    }
}

// A name that CreateFileW refuses: the layer asks nothing about the
// INVALID_HANDLE_VALUE it was given, which is no file but the handle of
// the process itself.
long later_calls = 0;

HANDLE WINAPI refusing_create_file(LPCWSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE)
{
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
}

DWORD WINAPI counted_file_type(HANDLE)
{
    ++later_calls;
    return FILE_TYPE_DISK;
}

BOOL WINAPI counted_file_information(HANDLE, LPBY_HANDLE_FILE_INFORMATION)
{
    ++later_calls;
    return FALSE;
}

TEST(OpenRefused, AsksNothingMore)
{
    platform::SystemCalls& calls = platform::system_calls;
    calls.create_file = refusing_create_file;
    calls.file_type = counted_file_type;
    calls.file_information = counted_file_information;
    later_calls = 0;
    for (auto purpose : {platform::OpenFor::reading, platform::OpenFor::updating, platform::OpenFor::probing,
                         platform::OpenFor::appending}) {
        SCOPED_TRACE(static_cast<int>(purpose));
        FileFacts facts;
        EXPECT_EQ(platform::open_file("in.elm", purpose, facts), platform::NO_FILE);
    }
    platform::system_calls = platform::REAL_SYSTEM_CALLS;
    EXPECT_EQ(later_calls, 0);
}

// ReadFile, WriteFile and CloseHandle as a test has them answer, on a
// handle that no system gave out.
struct Answer {
    bool succeeds;
    DWORD count;  // moved, when it succeeds
    DWORD error;  // when it fails
};

Answer answer;
DWORD asked = 0;  // the count of the last call

BOOL answered(DWORD count, LPDWORD moved)
{
    asked = count;
    *moved = 0;  // as ReadFile and WriteFile do before anything else
    if (!answer.succeeds) {
        SetLastError(answer.error);
        return FALSE;
    }
    *moved = answer.count;
    return TRUE;
}

BOOL WINAPI answering_read_file(HANDLE, LPVOID, DWORD count, LPDWORD got, LPOVERLAPPED)
{
    return answered(count, got);
}

BOOL WINAPI answering_write_file(HANDLE, LPCVOID, DWORD count, LPDWORD put, LPOVERLAPPED)
{
    return answered(count, put);
}

BOOL WINAPI answering_close_handle(HANDLE)
{
    DWORD unused;
    return answered(0, &unused);
}

const platform::FileHandle MADE_UP = 0x7A58;

class FileCalls : public testing::Test {
  protected:
    FileCalls()
    {
        platform::SystemCalls& calls = platform::system_calls;
        calls.read_file = answering_read_file;
        calls.write_file = answering_write_file;
        calls.close_handle = answering_close_handle;
    }
    ~FileCalls() override { platform::system_calls = platform::REAL_SYSTEM_CALLS; }

    char data[64] = {};
};

struct Call {
    const char* what;
    Answer answer;
    std::ptrdiff_t gives;
};

// What platform.hpp promises: a read gives how many bytes, 0 at the end
// of the file, -1 at a failure; a write how many it took, -1 at a failure
// or when it took nothing; a close 0 or -1.
const Call READS[] = {
    {"ten bytes", {true, 10, 0}, 10},
    {"none: the end of the file", {true, 0, 0}, 0},
    {"a failure", {false, 0, ERROR_IO_DEVICE}, -1},
    {"a pipe whose writer has gone", {false, 0, ERROR_BROKEN_PIPE}, 0},
};
const Call WRITES[] = {
    {"all 64", {true, 64, 0}, 64},
    {"one of 64", {true, 1, 0}, 1},
    {"none", {true, 0, 0}, -1},
    {"a full disk", {false, 0, ERROR_DISK_FULL}, -1},
};
const Call CLOSES[] = {
    {"closed", {true, 0, 0}, 0},
    {"a failure", {false, 0, ERROR_INVALID_HANDLE}, -1},
};

TEST_F(FileCalls, GiveWhatThePlatformPromises)
{
    for (const Call& row : READS) {
        SCOPED_TRACE(std::string("a read, ") + row.what);
        answer = row.answer;
        EXPECT_EQ(platform::read_file(MADE_UP, data, sizeof data), row.gives);
    }
    for (const Call& row : WRITES) {
        SCOPED_TRACE(std::string("a write, ") + row.what);
        answer = row.answer;
        EXPECT_EQ(platform::write_file(MADE_UP, data, sizeof data), row.gives);
    }
    for (const Call& row : CLOSES) {
        SCOPED_TRACE(std::string("a close, ") + row.what);
        answer = row.answer;
        EXPECT_EQ(platform::close_file(MADE_UP), row.gives);
    }
}

// One call moves at most 1 GiB, so that a count past what a DWORD holds
// never wraps, to 0 or to a few bytes.  The system here takes none of the
// bytes, so that `data` need only be there.
TEST_F(FileCalls, AskAtMostAGibibyteACall)
{
    const std::pair<std::uint64_t, DWORD> COUNTS[] = {
        {64, 64},
        {65536, 65536},
        {1073741824, 1073741824},
        {1073741825, 1073741824},
        {4294967296, 1073741824},
        {4294967306, 1073741824},
    };
    answer = {true, 0, 0};
    for (const auto& [count, as] : COUNTS) {
        SCOPED_TRACE(count);
        asked = 0;
        platform::read_file(MADE_UP, data, count);
        EXPECT_EQ(asked, as) << "read";
        asked = 0;
        platform::write_file(MADE_UP, data, count);
        EXPECT_EQ(asked, as) << "write";
    }
}

// A drive without its disk fails the open rather than ask the user, and a
// file not found shows no message box: SEM_FAILCRITICALERRORS (1) and
// SEM_NOOPENFILEERRORBOX (0x8000).  The test process's own mode is set
// aside first, since GoogleTest sets these flags itself.
TEST(PrepareProcess, FailsCriticalErrorsWithoutAskingTheUser)
{
    UINT before = SetErrorMode(0);
    platform::prepare_process();
    UINT mode = GetErrorMode();
    SetErrorMode(before);
    EXPECT_EQ(mode, 0x8001u);
}

}  // namespace
