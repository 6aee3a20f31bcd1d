// The built programs, for the tests that run them as processes.
#pragma once

#include <string>

namespace test {

struct Program {
    const char* name;
    std::string path;
    std::string banner;  // everything the program prints before a message
};

const Program& tolvane();
const Program& merisk();

}  // namespace test
