#include "programs.hpp"

#include "merisk_profile.hpp"
#include "messages.hpp"
#include "platform.hpp"
#include "support.hpp"
#include "tolvane_profile.hpp"

namespace test {

namespace {

std::string banner(const char* title)
{
    return on_console(std::string(title) + ".\n" + std::string(messages::ATTRIBUTION) + "\n\n");
}

}  // namespace

std::string on_console(std::string_view text)
{
    std::string out;
    for (char c : text) {
        if (c == '\n' && platform::CONSOLE_TEXT_MODE) out += '\r';
        out += c;
    }
    return out;
}

const Program& tolvane()
{
    static const Program program{
        TOLVANE_PROFILE.command_name,
        TOLVANE_PROGRAM,
        banner(TOLVANE_PROFILE.banner_title),
        TOLVANE_PROFILE.probe_output,
        bytes("01*4 41 0D 0A 01*4"),
        bytes("41 0D 0A 01*4"),
        bytes("01*4"),
        bytes("58 0D 0A 01*4"),
        bytes("01*4 0A 48 69 0A 0D 0A 01*4 0A 0A 59 6F 0A 1A 42 0A 01 01"),
    };
    return program;
}

const Program& merisk()
{
    static const Program program{
        MERISK_PROFILE.command_name,
        MERISK_PROGRAM,
        banner(MERISK_PROFILE.banner_title),
        MERISK_PROFILE.probe_output,
        bytes("01*4 0A 0A 41 0A"),
        bytes("01*4 0A 0A 41 0A"),
        "",
        bytes("58 0A 01 0A"),
        bytes("01*4 48 69 0D 0A 0D 01*4 59 6F 0D 0A 01 42 01*4 1A 5A"),
    };
    return program;
}

}  // namespace test
