#include "programs.hpp"

#include "messages.hpp"
#include "platform.hpp"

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
    static const Program program{"tolvane", TOLVANE_PROGRAM,
                                 banner("Tolvane 1.0 - Convert Elm mailbox files for use with Waffle 1.65")};
    return program;
}

const Program& merisk()
{
    static const Program program{
        "merisk", MERISK_PROGRAM,
        banner("Merisk 1.0 - Convert Waffle 1.65 mailbox files for use with Elm or PCElm")};
    return program;
}

}  // namespace test
