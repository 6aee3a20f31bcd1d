// What each host's consoles receive, through the frame and the streams
// built with that host's settings (CONSOLE_HOST names which) over a host
// whose consoles and files are strings: LF line ends on POSIX, CR LF on
// Windows and DOS, whose consoles were DOS text streams.  The catalogue
// checks the same bytes through each host's own calls where that host
// runs; this test holds all three on the build machine, and also what no
// host of the build machine gives at will: a process without a standard
// output, a standard error, or either, as a Windows program started
// without a console is.

#include "catalogue/console.hpp"
#include "catalogue/frame_cases.hpp"
#include "console_host.hpp"
#include "hex_bytes.hpp"
#include "merisk_profile.hpp"
#include "support.hpp"
#include "tolvane_profile.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>
#include <vector>

namespace {

using catalogue::Text;

// The form of the console texts that each host's consoles receive.
struct HostForm {
    std::string_view host;
    std::string Text::*form;
};

constexpr HostForm FORMS[] = {
    {"posix", &Text::lf},
    {"windows", &Text::crlf},
    {"dos", &Text::crlf},
};

const std::string& on_this_host(const Text& text)
{
    for (const HostForm& row : FORMS)
        if (row.host == CONSOLE_HOST) return text.*row.form;
    ADD_FAILURE() << "no console form for the host " << CONSOLE_HOST;
    return text.lf;
}

const Text NOTHING;
const Text TOLVANE_SUCCESS = catalogue::TOLVANE_BANNER + catalogue::success("IN", "OUT");
const Text MERISK_SUCCESS = catalogue::MERISK_BANNER + catalogue::success("IN", "OUT");

// A run, the consoles the host gives it, and what each console, the exit
// status and the output file are after it.  IN holds the catalogue's
// mailbox of one message.
struct ConsoleCase {
    const char* label;
    const ConverterProfile* profile;
    std::vector<const char*> argv;
    bool has_output;
    bool has_error;
    int status;
    const Text* output;
    const Text* error;
    const char* out;  // OUT afterwards, as test::bytes reads it; null: missing
};

const ConsoleCase CASES[] = {
    {"wrong arguments",
     &TOLVANE_PROFILE,
     {"tolvane"},
     true,
     true,
     1,
     &catalogue::TOLVANE_BANNER,
     &catalogue::TOLVANE_SYNTAX,
     nullptr},
    {"missing input",
     &MERISK_PROFILE,
     {"merisk", "NOSUCH", "OUT"},
     true,
     true,
     1,
     &catalogue::MERISK_BANNER,
     &catalogue::OPEN_INPUT,
     nullptr},
    {"success",
     &TOLVANE_PROFILE,
     {"tolvane", "IN", "OUT"},
     true,
     true,
     0,
     &TOLVANE_SUCCESS,
     &NOTHING,
     "01*4 41 0D 0A 01*4"},
    {"success",
     &MERISK_PROFILE,
     {"merisk", "IN", "OUT"},
     true,
     true,
     0,
     &MERISK_SUCCESS,
     &NOTHING,
     "01*4 0A 0A 41 0A"},
    // Without a console stream the run is the same, and what that stream
    // would have shown goes nowhere.
    {"no standard output",
     &TOLVANE_PROFILE,
     {"tolvane", "IN", "OUT"},
     false,
     true,
     0,
     &NOTHING,
     &NOTHING,
     "01*4 41 0D 0A 01*4"},
    {"no standard output",
     &MERISK_PROFILE,
     {"merisk", "NOSUCH", "OUT"},
     false,
     true,
     1,
     &NOTHING,
     &catalogue::OPEN_INPUT,
     nullptr},
    {"no standard error",
     &MERISK_PROFILE,
     {"merisk", "IN", "OUT"},
     true,
     false,
     0,
     &MERISK_SUCCESS,
     &NOTHING,
     "01*4 0A 0A 41 0A"},
    {"no standard error",
     &TOLVANE_PROFILE,
     {"tolvane", "NOSUCH", "OUT"},
     true,
     false,
     1,
     &catalogue::TOLVANE_BANNER,
     &NOTHING,
     nullptr},
    {"no console",
     &TOLVANE_PROFILE,
     {"tolvane", "IN", "OUT"},
     false,
     false,
     0,
     &NOTHING,
     &NOTHING,
     "01*4 41 0D 0A 01*4"},
    {"no console", &MERISK_PROFILE, {"merisk", "IN"}, false, false, 1, &NOTHING, &NOTHING, nullptr},
};

}  // namespace

TEST(HostConsoles, WhatEachConsoleReceives)
{
    for (const ConsoleCase& row : CASES) {
        SCOPED_TRACE(std::string(row.argv[0]) + ": " + row.label);
        console_host::standard_output().clear();
        console_host::standard_error().clear();
        console_host::files() = {{"IN", test::bytes(catalogue::MAILBOX)}};
        console_host::give_consoles(row.has_output, row.has_error);
        int status = 0;
        {
            test::Deadline deadline(std::string(row.argv[0]) + " over the console host");
            status = run_frame(*row.profile, static_cast<int>(row.argv.size()), row.argv.data());
        }
        console_host::give_consoles(true, true);
        EXPECT_EQ(status, row.status);
        EXPECT_EQ(console_host::standard_output(), on_this_host(*row.output));
        EXPECT_EQ(console_host::standard_error(), on_this_host(*row.error));
        auto out = console_host::files().find("OUT");
        std::optional<std::string> got;
        if (out != console_host::files().end()) got = out->second;
        std::optional<std::string> want;
        if (row.out) want = test::bytes(row.out);
        EXPECT_EQ(got, want);
        EXPECT_EQ(test::bytes(catalogue::MAILBOX), console_host::files()["IN"]) << "the input is unchanged";
    }
}

// On a terminal the console streams are written out at each line end, so
// that each line shows as the run comes to it: the banner before the
// conversion begins.  Into a pipe, standard output goes in one write when
// the frame flushes it.
TEST(HostConsoles, ATerminalGetsEachLineAsItComes)
{
    struct Row {
        bool terminals;
        std::vector<Text> writes;
    };
    const Row rows[] = {
        {true,
         {{"Tolvane 1.0 - Convert Elm mailbox files for use with Waffle 1.65.\n",
           "Tolvane 1.0 - Convert Elm mailbox files for use with Waffle 1.65.\r\n"},
          {"Version 1.0.0, MIT licence; the manual pages are tolvane(1) and merisk(1).\n",
           "Version 1.0.0, MIT licence; the manuals are TOLVANE.TXT and MERISK.TXT.\r\n"},
          {"\n", "\r\n"},
          {"Successful conversion of IN to OUT.\n", "Successful conversion of IN to OUT.\r\n"},
          {"\n", "\r\n"}}},
        {false, {TOLVANE_SUCCESS}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.terminals ? "a terminal" : "a pipe");
        console_host::files() = {{"IN", test::bytes(catalogue::MAILBOX)}};
        console_host::writes_to_standard_output().clear();
        console_host::consoles_are_terminals(row.terminals);
        const char* argv[] = {"tolvane", "IN", "OUT"};
        int status = 0;
        {
            test::Deadline deadline("tolvane on a terminal over the console host");
            status = run_frame(TOLVANE_PROFILE, 3, argv);
        }
        console_host::consoles_are_terminals(false);
        EXPECT_EQ(status, 0);
        std::vector<std::string> want;
        for (const Text& text : row.writes) want.push_back(on_this_host(text));
        EXPECT_EQ(console_host::writes_to_standard_output(), want);
    }
}
