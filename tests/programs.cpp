/*
 * Builds one constant record of expected bytes per program on its first call, then hands every
 * test the same object by reference.
 */
#include "programs.hpp"

#include "catalogue/check.hpp"
#include "support.hpp"

namespace test {

std::string on_console(const catalogue::Text& text) { return catalogue::on_console(text, HOST); }

const Program& tolvane()
{
    // Values are positional, in the member order of Program. The earlier output already ends in
    // 01*4, so appends_to_existing lacks that leading run.
    static const Program program{
        catalogue::Program::tolvane,
        "tolvane",
        TOLVANE_PROGRAM,
        on_console(catalogue::TOLVANE_BANNER),
        true,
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
    // With probes_output false, the new and existing outputs must gain identical bytes.
    static const Program program{
        catalogue::Program::merisk,
        "merisk",
        MERISK_PROGRAM,
        on_console(catalogue::MERISK_BANNER),
        false,
        bytes("01*4 0A 0A 41 0A"),
        bytes("01*4 0A 0A 41 0A"),
        "",
        bytes("58 0A 01 0A"),
        bytes("01*4 48 69 0D 0A 0D 01*4 59 6F 0D 0A 01 42 01*4 1A 5A"),
    };
    return program;
}

}  // namespace test
