// The built programs, for the tests that run them as processes.
#pragma once

#include <string>
#include <string_view>

namespace test {

struct Program {
    const char* name;
    std::string path;
    std::string banner;  // everything the program prints before a message
};

const Program& tolvane();
const Program& merisk();

// A console text as it reaches a file: each LF as CR LF on a host whose
// consoles are DOS text streams.
std::string on_console(std::string_view text);

}  // namespace test
