// The built programs, for the tests that run them as processes.
#pragma once

#include "catalogue/console.hpp"
#include "catalogue/runner.hpp"

#include <string>

namespace test {

// The host these tests run on, whose consoles take the LF or the CR LF
// form of a text.
#ifdef _WIN32
inline constexpr catalogue::Host HOST = catalogue::WINDOWS;
#else
inline constexpr catalogue::Host HOST = catalogue::POSIX;
#endif

// A console text as it reaches a file on this host.
std::string on_console(const catalogue::Text& text);

// A built program and what the tests need to know of it, so that no test
// asks which program it has.
struct Program {
    catalogue::Program which;
    const char* name;
    std::string path;
    std::string banner;  // everything the program prints before a message
    bool probes_output;  // whether an output that exists changes the conversion
    // What it appends for SMALL_MAILBOX, to a new and to an existing output.
    std::string appends_to_new;
    std::string appends_to_existing;
    std::string appends_for_nothing;  // for an empty input, or one that cannot be read
    std::string earlier;              // what an earlier conversion left in its output
    std::string rich_input;           // a mailbox of its input form with CR, 0x1A and runs at its ends
};

// A small mailbox that both programs accept: an Elm mailbox of one message,
// which to merisk is a run directly followed by an empty line.
inline constexpr const char* SMALL_MAILBOX = "01*4 0A 41 0A";

const Program& tolvane();
const Program& merisk();

}  // namespace test
