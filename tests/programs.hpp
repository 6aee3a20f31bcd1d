// The built programs, for the tests that run them as processes.
#pragma once

#include <string>
#include <string_view>

namespace test {

// A built program and what the tests need to know of it, so that no test
// asks which program it has.
struct Program {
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

// A console text as it reaches a file: each LF as CR LF on a host whose
// consoles are DOS text streams.
std::string on_console(std::string_view text);

}  // namespace test
