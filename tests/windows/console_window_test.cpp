// The console streams on a Windows console window: the frame in this
// process over the real Windows platform layer, with consoles made up by
// the test (simulated_console.hpp), so that what WriteConsoleW is given
// is seen in full and in order: the banner, the success line with names
// outside ASCII, the failure messages.  The windows take a few units a
// call, or share one handle for both streams; write-outs cut characters;
// a window fails; a process has no standard handle at all.

#include "converter.hpp"
#include "merisk_profile.hpp"
#include "platform.hpp"
#include "support.hpp"
#include "tolvane_profile.hpp"
#include "windows/simulated_console.hpp"
#include "windows/utf16.hpp"
#include "windows/watchdog.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using simulated::Behaviour;
using simulated::Stream;

std::string repeat(const std::string& piece, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

std::wstring repeat(const std::wstring& piece, int times)
{
    std::wstring out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

const std::wstring TOLVANE_BANNER =
    L"Tolvane 1.0 - Convert Elm mailbox files for use with Waffle 1.65.\r\n"
    L"Version 1.0.0, MIT licence; the manuals are TOLVANE.TXT and MERISK.TXT.\r\n\r\n";
const std::wstring MERISK_BANNER =
    L"Merisk 1.0 - Convert Waffle 1.65 mailbox files for use with Elm or PCElm.\r\n"
    L"Version 1.0.0, MIT licence; the manuals are TOLVANE.TXT and MERISK.TXT.\r\n\r\n";
const std::wstring TOLVANE_SYNTAX = L"Syntax:  tolvane inpath outpath\r\n\r\n";
const std::wstring OPEN_INPUT = L"Problems trying to open input file.\r\n\r\n";

// An Elm mailbox of one message, and what tolvane appends of it to a new
// Waffle mailbox.
const char* const ELM_MAILBOX = "01*4 0A 41 0A";
const char* const AS_WAFFLE = "01*4 41 0D 0A 01*4";

// Names of two, three and four bytes a character: é, 郵 (U+90F5) and 📬
// (U+1F4EC, a surrogate pair).
const std::string ELM_NAME = "caf\xC3\xA9-\xE9\x83\xB5.elm";
const std::string WAFFLE_NAME = "\xF0\x9F\x93\xAC.box";
const std::wstring SUCCESS = L"Successful conversion of caf\x00E9-\x90F5.elm to \xD83D\xDCEC.box.\r\n\r\n";

// Success lines longer than the console stream's block of 512 bytes, so
// that its first write-out ends inside a character.  "Successful
// conversion of " and 81 times U+90F5 (243 bytes) and " to " take bytes 0
// to 271, and the output's name begins at byte 272.
const std::string LONG_INPUT = repeat("\xE9\x83\xB5", 81);
// "x" and 60 times U+1F4EC: the last pair's bytes begin at 509, so the
// write-out ends after three of its four.
const std::string PAIRS_OUTPUT = "x" + repeat("\xF0\x9F\x93\xAC", 60);
const std::wstring PAIRS_SUCCESS = L"Successful conversion of " + repeat(L"\x90F5", 81) + L" to x" +
                                   repeat(L"\xD83D\xDCEC", 60) + L".\r\n\r\n";
// "xx" and 80 times U+90F5: the last begins at 511, so the write-out ends
// after one of its three bytes.
const std::string KANJI_OUTPUT = "xx" + repeat("\xE9\x83\xB5", 80);
const std::wstring KANJI_SUCCESS =
    L"Successful conversion of " + repeat(L"\x90F5", 81) + L" to xx" + repeat(L"\x90F5", 80) + L".\r\n\r\n";

// One run of the frame, and what it shows.
struct FrameRun {
    const char* what;
    const ConverterProfile* profile;
    std::vector<std::string> argv;
    bool input_exists;  // argv[1] names an Elm mailbox
    int status;
    std::wstring output;    // what standard output shows
    std::wstring error;     // what standard error shows
    const char* converted;  // what the output file then holds; null: no output file
};

const FrameRun RUNS[] = {
    {"no argument", &TOLVANE_PROFILE, {"tolvane"}, false, 1, TOLVANE_BANNER, TOLVANE_SYNTAX, nullptr},
    {"a missing input",
     &MERISK_PROFILE,
     {"merisk", ELM_NAME, "out"},
     false,
     1,
     MERISK_BANNER,
     OPEN_INPUT,
     nullptr},
    {"names outside ASCII",
     &TOLVANE_PROFILE,
     {"tolvane", ELM_NAME, WAFFLE_NAME},
     true,
     0,
     TOLVANE_BANNER + SUCCESS,
     L"",
     AS_WAFFLE},
    {"a pair cut by a write-out",
     &TOLVANE_PROFILE,
     {"tolvane", LONG_INPUT, PAIRS_OUTPUT},
     true,
     0,
     TOLVANE_BANNER + PAIRS_SUCCESS,
     L"",
     AS_WAFFLE},
    {"a three-byte character cut by a write-out",
     &TOLVANE_PROFILE,
     {"tolvane", LONG_INPUT, KANJI_OUTPUT},
     true,
     0,
     TOLVANE_BANNER + KANJI_SUCCESS,
     L"",
     AS_WAFFLE},
};

// The frame in a scratch folder, which is the working folder for the
// test, so that the names of the runs are the bytes of the rows.
class ConsoleWindow : public testing::Test {
  protected:
    ConsoleWindow() { std::filesystem::current_path(std::filesystem::path(test::wide(dir.path()))); }
    ~ConsoleWindow() override { std::filesystem::current_path(previous); }

    // Runs the frame as `run` has it, and checks the status and the files;
    // the consoles are the caller's to check.
    void run_frame_of(const FrameRun& run)
    {
        SCOPED_TRACE(run.what);
        ASSERT_LE(run.argv.size(), 3u);
        std::vector<const char*> argv;
        for (const auto& arg : run.argv) argv.push_back(arg.c_str());
        if (run.input_exists) test::write_file(dir / run.argv[1], test::bytes(ELM_MAILBOX));
        EXPECT_EQ(run_frame(*run.profile, static_cast<int>(argv.size()), argv.data()), run.status);
        if (run.argv.size() == 3) {
            std::string out = dir / run.argv[2];
            EXPECT_EQ(test::exists(out), run.converted != nullptr);
            if (run.converted) {
                EXPECT_EQ(test::show(test::read_file(out)), test::show(test::bytes(run.converted)));
            }
            test::remove(out);
        }
        if (run.input_exists) test::remove(dir / run.argv[1]);
    }

    test::Watchdog watchdog{20};
    std::filesystem::path previous = std::filesystem::current_path();
    test::ScratchDir dir;
};

// Checks one window: what it showed, and that it was never given bytes.
void expect_shown(const simulated::Window& window, const std::wstring& units)
{
    EXPECT_EQ(test::show(window.units), test::show(units));
    EXPECT_EQ(test::show(window.bytes), "");
}

// How the two console windows of a run take their text.
struct Arrangement {
    const char* what;
    bool one_handle;  // standard output and standard error are one window
    Behaviour behaviour;
};

const Arrangement ARRANGEMENTS[] = {
    {"two windows", false, {}},
    {"two windows taking a unit a call", false, {1}},
    {"two windows taking three units a call", false, {3}},
    {"one window for both streams", true, {}},
    {"one window for both streams, taking two units a call", true, {2}},
};

TEST_F(ConsoleWindow, ShowsEachTextInFullAndInOrder)
{
    for (const Arrangement& arrangement : ARRANGEMENTS) {
        for (const FrameRun& run : RUNS) {
            SCOPED_TRACE(arrangement.what);
            simulated::Consoles consoles(Stream::console, Stream::console, arrangement.one_handle,
                                         arrangement.behaviour, arrangement.behaviour);
            run_frame_of(run);
            if (arrangement.one_handle) {
                expect_shown(consoles.output(), run.output + run.error);
            } else {
                expect_shown(consoles.output(), run.output);
                expect_shown(consoles.error(), run.error);
            }
            EXPECT_EQ(consoles.stray_calls, 0);
        }
    }
}

// A window whose write fails: the stream takes nothing more, and the
// conversion goes on regardless.
struct Failing {
    const char* what;
    Behaviour behaviour;  // of standard output's window
    const FrameRun& run;
    std::wstring shown;  // on standard output
    long calls;          // of WriteConsoleW for standard output
};

const Failing FAILING[] = {
    {"failing its first call", {0, 1}, RUNS[2], L"", 1},
    {"taking nothing", {0, 0, true}, RUNS[2], L"", 1},
    {"failing its second call",
     {0, 2},
     RUNS[0],
     L"Tolvane 1.0 - Convert Elm mailbox files for use with Waffle 1.65.\r\n",
     2},
};

TEST_F(ConsoleWindow, ThatFailsIsWrittenNoMore)
{
    for (const Failing& row : FAILING) {
        SCOPED_TRACE(row.what);
        simulated::Consoles consoles(Stream::console, Stream::console, false, row.behaviour);
        run_frame_of(row.run);
        expect_shown(consoles.output(), row.shown);
        EXPECT_EQ(consoles.output().calls, row.calls);
        expect_shown(consoles.error(), row.run.error);
        EXPECT_EQ(consoles.stray_calls, 0);
    }
}

// A process without a standard handle: what has no stream is written
// nowhere, and the rest of the run is as ever.
struct Missing {
    const char* what;
    Stream output;
    Stream error;
    const FrameRun& run;
};

const Missing MISSING[] = {
    {"null handles", Stream::none, Stream::none, RUNS[2]},
    {"invalid handles", Stream::invalid, Stream::invalid, RUNS[2]},
    {"no standard output", Stream::none, Stream::console, RUNS[0]},
    {"no standard error", Stream::console, Stream::invalid, RUNS[1]},
};

TEST_F(ConsoleWindow, NoStandardHandleIsWrittenNowhere)
{
    for (const Missing& row : MISSING) {
        SCOPED_TRACE(row.what);
        simulated::Consoles consoles(row.output, row.error);
        run_frame_of(row.run);
        expect_shown(consoles.output(), row.output == Stream::console ? row.run.output : L"");
        expect_shown(consoles.error(), row.error == Stream::console ? row.run.error : L"");
        EXPECT_EQ(consoles.stray_calls, 0) << "a write to no handle";
    }
}

// A character device that is no console window (NUL, a printer) takes the
// bytes, UTF-8 for the names, a write-out at each line end.
TEST_F(ConsoleWindow, DeviceTakesTheBytes)
{
    {
        simulated::Consoles consoles(Stream::device, Stream::device, true);
        run_frame_of(RUNS[2]);
        EXPECT_EQ(
            test::show(consoles.output().bytes),
            test::show(
                "Tolvane 1.0 - Convert Elm mailbox files for use with Waffle 1.65.\r\n"
                "Version 1.0.0, MIT licence; the manuals are TOLVANE.TXT and MERISK.TXT.\r\n\r\n"
                "Successful conversion of caf\xC3\xA9-\xE9\x83\xB5.elm to \xF0\x9F\x93\xAC.box.\r\n\r\n"));
        EXPECT_EQ(consoles.output().calls, 0);
        EXPECT_EQ(consoles.stray_calls, 0);
    }
    {
        simulated::Consoles consoles(Stream::device, Stream::device);
        run_frame_of(RUNS[0]);
        EXPECT_EQ(
            test::show(consoles.output().bytes),
            test::show("Tolvane 1.0 - Convert Elm mailbox files for use with Waffle 1.65.\r\n"
                       "Version 1.0.0, MIT licence; the manuals are TOLVANE.TXT and MERISK.TXT.\r\n\r\n"));
        EXPECT_EQ(test::show(consoles.error().bytes), test::show("Syntax:  tolvane inpath outpath\r\n\r\n"));
        EXPECT_EQ(consoles.output().calls + consoles.error().calls, 0);
        EXPECT_EQ(consoles.stray_calls, 0);
    }
}

// Writes cut characters anywhere: each write is taken whole, the bytes of
// a character it cuts wait for the next, and the window is given each
// character whole, in order.
struct Pieces {
    const char* what;
    std::vector<std::string> writes;
    std::wstring shown;
};

const Pieces PIECES[] = {
    {"two bytes cut after one", {"caf\xC3", "\xA9!"}, L"caf\x00E9!"},
    {"the lowest two-byte lead cut after one", {"\xC2", "\x80"}, L"\x0080"},
    {"three bytes cut after two", {"\xE9\x83", "\xB5"}, L"\x90F5"},
    {"the lowest three-byte lead cut after two", {"\xE0\xA4", "\x85"}, L"\x0905"},
    {"the highest pair cut after three", {"\xF4\x8F\xBF", "\xBF"}, L"\xDBFF\xDFFF"},
    // A whole character that ends a write is never held back.
    {"the lowest of two bytes, whole", {"\xC2\x80"}, L"\x0080"},
    {"the highest of two bytes, whole", {"\xDF\xBF"}, L"\x07FF"},
    {"the lowest of three bytes, whole", {"\xE0\xA0\x80"}, L"\x0800"},
    {"the highest of three bytes, whole", {"\xEF\xBF\xBF"}, L"\xFFFF"},
    {"the lowest pair, whole", {"\xF0\x90\x80\x80"}, L"\xD800\xDC00"},
    {"a pair cut after each byte", {"\xF0", "\x9F", "\x93", "\xAC"}, L"\xD83D\xDCEC"},
    {"a pair cut after three bytes",
     {"a\xF0\x9F\x93",
      "\xAC"
      "b"},
     L"a\xD83D\xDCEC"
     L"b"},
    {"a lone surrogate cut after one byte", {"\xED", "\xA0\x80x"}, L"\xD800x"},
    {"a pair in two sequences, cut between them", {"\xED\xA0\xBD", "\xED\xB3\xAC"}, L"\xD83D\xDCEC"},
    {"a lead whose character never comes",
     {"\xC3", "A"},
     L"\xFFFD"
     L"A"},
    {"a cut pair followed by a new character", {"\xF0\x9F", "\xC3\xA9"}, L"\xFFFD\xFFFD\x00E9"},
    {"a continuation byte without its lead", {"x\x80", "y"}, L"x\xFFFDy"},
    {"continuation bytes alone", {"\x80\xBF", "\x80"}, L"\xFFFD\xFFFD\xFFFD"},
    // A byte that begins no character waits for nothing.
    {"C1, below the lowest lead", {"x\xC1"}, L"x\xFFFD"},
    {"F5, above the highest lead", {"x\xF5"}, L"x\xFFFD"},
    {"a write longer than a console call",
     {std::string(700, 'a') + "\xC3\xA9"},
     std::wstring(700, L'a') + L"\x00E9"},
};

TEST_F(ConsoleWindow, TakesEachWriteWholeAndShowsEachCharacterWhole)
{
    for (DWORD units_per_call : {0, 1}) {
        for (const Pieces& row : PIECES) {
            SCOPED_TRACE(std::string(row.what) + ", units a call " + std::to_string(units_per_call));
            simulated::Consoles consoles(Stream::console, Stream::console, false, {units_per_call});
            platform::FileKind kind;
            platform::FileHandle console = platform::console_handle(platform::Console::standard_output, kind);
            EXPECT_EQ(kind, platform::FileKind::character_device);
            for (const std::string& write : row.writes) {
                // As the streams write out: a short write is continued.
                for (std::size_t done = 0; done < write.size();) {
                    std::ptrdiff_t put =
                        platform::write_file(console, write.data() + done, write.size() - done);
                    ASSERT_GT(put, 0);
                    ASSERT_LE(static_cast<std::size_t>(put), write.size() - done);
                    done += static_cast<std::size_t>(put);
                }
            }
            expect_shown(consoles.output(), row.shown);
            EXPECT_EQ(consoles.stray_calls, 0);
        }
    }
}

// What a write to a console window gives: every byte it was given, however
// few units the window takes a call, but 512 at most, the console's block;
// -1 when the window fails or takes nothing.
struct WriteGives {
    const char* what;
    Behaviour behaviour;
    std::string text;
    std::ptrdiff_t gives;
    std::wstring shown;
};

const WriteGives WRITES_GIVE[] = {
    {"a window that takes all", {}, "caf\xC3\xA9", 5, L"caf\x00E9"},
    {"a window that takes a unit a call", {1}, "caf\xC3\xA9", 5, L"caf\x00E9"},
    {"a text longer than the block", {}, std::string(700, 'a'), 512, std::wstring(512, L'a')},
    {"a window that fails", {0, 1}, "caf\xC3\xA9", -1, L""},
    {"a window that takes nothing", {0, 0, true}, "caf\xC3\xA9", -1, L""},
};

TEST_F(ConsoleWindow, WriteGivesTheBytesTakenOrMinusOne)
{
    for (const WriteGives& row : WRITES_GIVE) {
        SCOPED_TRACE(row.what);
        simulated::Consoles consoles(Stream::console, Stream::console, false, row.behaviour);
        platform::FileKind kind;
        platform::FileHandle console = platform::console_handle(platform::Console::standard_output, kind);
        EXPECT_EQ(platform::write_file(console, row.text.data(), row.text.size()), row.gives);
        expect_shown(consoles.output(), row.shown);
        EXPECT_EQ(consoles.stray_calls, 0);
    }
}

// A run in this process that ended inside a character leaves nothing for
// the next: a console stream attached again starts with no bytes waiting.
TEST_F(ConsoleWindow, EachAttachStartsWithNothingWaiting)
{
    for (const char* left : {"ok\xC3", "ok\xF0\x9F\x93"}) {
        SCOPED_TRACE(test::show(left));
        platform::FileKind kind;
        {
            simulated::Consoles consoles(Stream::console, Stream::console);
            platform::FileHandle console = platform::console_handle(platform::Console::standard_output, kind);
            EXPECT_EQ(platform::write_file(console, left, std::strlen(left)),
                      static_cast<std::ptrdiff_t>(std::strlen(left)));
            expect_shown(consoles.output(), L"ok");
        }
        simulated::Consoles consoles(Stream::console, Stream::console);
        platform::FileHandle console = platform::console_handle(platform::Console::standard_output, kind);
        EXPECT_EQ(platform::write_file(console, "z", 1), 1);
        expect_shown(consoles.output(), L"z");
    }
}

}  // namespace
