// Names on Windows reach the system as the user gave them: the exact UTF-16
// at CreateFileW for every name, an unpaired surrogate included, seen
// through the call table; and under Wine, which cannot create a name with
// an unpaired surrogate, such a name is a clean refusal by both programs,
// never a file under another name.

#include "platform.hpp"
#include "programs.hpp"
#include "support.hpp"
#include "windows/utf16.hpp"
#include "windows/windows_calls.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <iterator>
#include <new>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

// The buffers that `new (std::nothrow) T[n]` gives in this program, the
// platform layer's for a name at CreateFileW among them, end where a page
// that nothing may touch begins: a write one unit past a name's NUL
// faults, as a sanitizer would show, and mingw under Wine has none.  Each
// has pages of its own, given back by delete[]; it is aligned for a
// wchar_t, the only buffers given so.
namespace {

constexpr std::size_t PAGE = 4096;

struct Guarded {
    void* data;
    void* pages;
};
Guarded guarded[64] = {};

}  // namespace

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    Guarded* free_slot = nullptr;
    for (Guarded& slot : guarded)
        if (!slot.pages) free_slot = &slot;
    std::size_t pages = (size + PAGE - 1) / PAGE + 1;
    void* first =
        free_slot ? VirtualAlloc(nullptr, pages * PAGE, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE) : nullptr;
    if (!first) return nullptr;
    char* guard = static_cast<char*>(first) + (pages - 1) * PAGE;
    DWORD was;
    if (!VirtualProtect(guard, PAGE, PAGE_NOACCESS, &was)) {
        VirtualFree(first, 0, MEM_RELEASE);
        return nullptr;
    }
    *free_slot = {guard - (size + 1) / 2 * 2, first};
    return free_slot->data;
}

void operator delete[](void* data) noexcept
{
    for (Guarded& slot : guarded) {
        if (slot.pages && slot.data == data) {
            VirtualFree(slot.pages, 0, MEM_RELEASE);
            slot = {};
            return;
        }
    }
    ::operator delete(data);
}

void operator delete[](void* data, std::size_t) noexcept { operator delete[](data); }

namespace {

std::vector<std::wstring> names_given;

HANDLE WINAPI recording_create_file(LPCWSTR name, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE)
{
    names_given.emplace_back(name);
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
}

class CreateFileName : public testing::Test {
  protected:
    CreateFileName() { platform::system_calls.create_file = recording_create_file; }
    ~CreateFileName() override { platform::system_calls = platform::REAL_SYSTEM_CALLS; }

    // The name CreateFileW was given for `path`; none when it was not
    // called.
    std::optional<std::wstring> name_for(const std::string& path, platform::OpenFor purpose)
    {
        names_given.clear();
        platform::FileFacts facts;
        EXPECT_EQ(platform::open_file(path.c_str(), purpose, facts), platform::NO_FILE);
        EXPECT_LE(names_given.size(), 1u);
        if (names_given.empty()) return std::nullopt;
        return names_given[0];
    }
};

const platform::OpenFor PURPOSES[] = {platform::OpenFor::reading, platform::OpenFor::updating,
                                      platform::OpenFor::probing, platform::OpenFor::appending};

struct NameRow {
    const char* what;
    std::string path;
    std::wstring name;
};

const NameRow NAMES[] = {
    {"ASCII", "in.elm", L"in.elm"},
    {"a full path", "C:\\Mail\\in.elm", L"C:\\Mail\\in.elm"},
    {"two bytes", "caf\xC3\xA9.box",
     L"caf"
     L"\x00E9"
     L".box"},
    {"three bytes", "\xE9\x83\xB5\xE4\xBE\xBF.box", L"\x90F5\x4FBF.box"},
    {"a pair", "\xF0\x9F\x93\xAC.box", L"\xD83D\xDCEC.box"},
    {"a lone high surrogate", "x\xED\xA0\x80y.box",
     L"x"
     L"\xD800"
     L"y.box"},
    {"a lone low surrogate", "x\xED\xB0\x80y.box",
     L"x"
     L"\xDC00"
     L"y.box"},
    {"a high surrogate at the end", "x.box\xED\xAF\xBF",
     L"x.box"
     L"\xDBFF"},
    {"a low then a high", "\xED\xB0\x80\xED\xA0\x80.box", L"\xDC00\xD800.box"},
};

TEST_F(CreateFileName, IsTheUtf16TheUserGave)
{
    for (const auto& row : NAMES) {
        for (auto purpose : PURPOSES) {
            SCOPED_TRACE(std::string(row.what) + ", purpose " + std::to_string(static_cast<int>(purpose)));
            std::optional<std::wstring> name = name_for(row.path, purpose);
            ASSERT_TRUE(name);
            EXPECT_EQ(test::show(*name), test::show(row.name));
        }
    }
}

// Bytes that no command line gives: the open fails without asking the
// system, rather than open a file under a name the bytes only resemble.
TEST_F(CreateFileName, BytesThatAreNotWtf8AreNeverOpened)
{
    const std::pair<const char*, std::string> REFUSED[] = {
        {"a byte never in UTF-8", "x\xFFy.box"},
        {"a cut sequence", "x.box\xC3"},
        {"an overlong slash",
         "..\xC0\xAF"
         "x.box"},
        {"above U+10FFFF", "\xF4\x90\x80\x80.box"},
        {"a pair as two sequences", "\xED\xA0\xBD\xED\xB3\xAC.box"},
    };
    for (const auto& [what, path] : REFUSED) {
        SCOPED_TRACE(what);
        for (auto purpose : PURPOSES) EXPECT_FALSE(name_for(path, purpose));
    }
}

// Both programs, with their banners as they reach a file.
struct ProgramRow {
    const test::Program* program;
    std::string banner;
};

const ProgramRow PROGRAMS[] = {
    {&test::tolvane(),
     "Tolvane 1.0 - Convert Elm mailbox files for use with Waffle 1.65.\r\n"
     "Version 1.0.0, MIT licence; the manuals are TOLVANE.TXT and MERISK.TXT.\r\n\r\n"},
    {&test::merisk(),
     "Merisk 1.0 - Convert Waffle 1.65 mailbox files for use with Elm or PCElm.\r\n"
     "Version 1.0.0, MIT licence; the manuals are TOLVANE.TXT and MERISK.TXT.\r\n\r\n"},
};

void PrintTo(const ProgramRow& row, std::ostream* out) { *out << row.program->name; }

// The name with U+D800 between x and y, and the name the system's UTF-8
// conversion makes of it, with U+FFFD there instead.
const std::string LONE_SURROGATE = "x\xED\xA0\x80y";
const std::string REPLACED = "x\xEF\xBF\xBDy";

class LoneSurrogateName : public testing::TestWithParam<ProgramRow> {
  protected:
    test::RunResult run(const std::vector<std::string>& args)
    {
        test::RunOptions options;
        options.working_dir = dir.path();
        return test::run(GetParam().program->path, args, options);
    }
    void expect_failure(const test::RunResult& result, const std::string& message)
    {
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.output, GetParam().banner);
        EXPECT_EQ(result.error, message);
    }
    std::size_t files() const
    {
        auto entries = std::filesystem::directory_iterator(std::filesystem::path(test::wide(dir.path())));
        return static_cast<std::size_t>(std::distance(begin(entries), end(entries)));
    }
    test::ScratchDir dir;
    std::string mailbox = test::bytes(test::SMALL_MAILBOX);
};

TEST_P(LoneSurrogateName, AsTheOutputIsRefusedAndNothingIsWritten)
{
    test::write_file(dir / "in", mailbox);
    expect_failure(run({"in", LONE_SURROGATE + ".box"}), "Problems trying to open output file.\r\n\r\n");
    EXPECT_FALSE(test::exists(dir / (REPLACED + ".box")));
    EXPECT_EQ(files(), 1u) << "no file but the input";
}

// A file under the replaced name is there and is not the one named.
TEST_P(LoneSurrogateName, AsTheInputIsNotAnotherFile)
{
    test::write_file(dir / (REPLACED + ".elm"), mailbox);
    expect_failure(run({LONE_SURROGATE + ".elm", "out"}), "Problems trying to open input file.\r\n\r\n");
    EXPECT_FALSE(test::exists(dir / "out"));
    EXPECT_EQ(files(), 1u) << "no file but the one under the replaced name";
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, LoneSurrogateName, testing::ValuesIn(PROGRAMS),
                         [](const auto& info) { return std::string(info.param.program->name); });

}  // namespace
