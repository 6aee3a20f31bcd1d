#include "programs.hpp"

#include "messages.hpp"

namespace test {

namespace {

std::string banner(const char* title)
{
    return std::string(title) + ".\n" + std::string(messages::ATTRIBUTION) + "\n\n";
}

}  // namespace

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
