// What each host's consoles receive, through the frame and the streams
// built with that host's settings (CONSOLE_HOST names which) over a host
// whose consoles are strings: LF line ends on POSIX, CR LF on Windows and
// DOS, whose consoles were DOS text streams.  The catalogue checks the same
// bytes through each host's own calls where that host runs; this test
// holds all three on the build machine.

#include "catalogue/console.hpp"
#include "console_host.hpp"
#include "merisk_profile.hpp"
#include "tolvane_profile.hpp"

#include <gtest/gtest.h>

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

// A run that fails, and what each console then holds.
struct ConsoleCase {
    const ConverterProfile* profile;
    std::vector<const char*> argv;
    const Text* output;
    const Text* error;
};

const ConsoleCase CASES[] = {
    {&TOLVANE_PROFILE, {"tolvane"}, &catalogue::TOLVANE_BANNER, &catalogue::TOLVANE_SYNTAX},
    {&MERISK_PROFILE, {"merisk", "IN", "OUT"}, &catalogue::MERISK_BANNER, &catalogue::OPEN_INPUT},
};

}  // namespace

TEST(HostConsoles, LineEnds)
{
    for (const ConsoleCase& row : CASES) {
        console_host::standard_output().clear();
        console_host::standard_error().clear();
        int status = run_frame(*row.profile, static_cast<int>(row.argv.size()), row.argv.data());
        EXPECT_EQ(status, 1) << row.argv[0];
        EXPECT_EQ(console_host::standard_output(), on_this_host(*row.output)) << row.argv[0];
        EXPECT_EQ(console_host::standard_error(), on_this_host(*row.error)) << row.argv[0];
    }
}
