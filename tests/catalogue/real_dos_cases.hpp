// What only a real DOS kernel shows, for FreeDOS in QEMU: outputs on full
// disks and on a write-protected disk.  B: is a write-protected floppy; D:
// and E: are hard disks with 10240 bytes free, one for each program.
#pragma once

#include "frame_cases.hpp"

#include <vector>

namespace catalogue {

inline std::vector<Case> real_dos_cases()
{
    using P = Prepared;
    auto row = [](const char* label, Program program, const char* input, const char* output,
                  std::vector<P> more, const Text& message, After after) {
        std::vector<P> before = {{P::file, "IN", test::bytes(input)}};
        before.insert(before.end(), more.begin(), more.end());
        return Case{{label, program, {"IN", output}, before, {after.name}},       DOS,     1,
                    program == Program::tolvane ? TOLVANE_BANNER : MERISK_BANNER, message, {after}};
    };
    const char* elm = "01*4 0A 41 0A";
    const char* waffle = "01*4 41 0D 0A 01*4";
    return {
        // A conversion that would write more fills its disk: the bytes up
        // to there land, as a clean run would have written them, and the
        // close fails.
        row("the output's disk fills", Program::tolvane, "01*4 0A 48 69 0A 41*20000 0A", "D:FULL.WAF", {},
            CLOSE, holds("D:FULL.WAF", "01*4 48 69 0D 0A 41*10232")),
        row("the output's disk fills", Program::merisk, "48 69 0D 0A 41*20000 0D 0A", "E:FULL.ELM", {}, CLOSE,
            holds("E:FULL.ELM", "48 69 0A 41*10237")),
        // At once, never "Abort, Retry, Fail?".
        row("a new output on a write-protected disk", Program::tolvane, elm, "B:NEW.WAF", {}, OPEN_OUTPUT,
            missing("B:NEW.WAF")),
        row("a new output on a write-protected disk", Program::merisk, waffle, "B:NEW.ELM", {}, OPEN_OUTPUT,
            missing("B:NEW.ELM")),
        // DOS opens a file on a write-protected disk for writing; the disk
        // refuses the first write, so the close reports it.
        row("an existing output on a write-protected disk", Program::tolvane, elm, "B:OLD.WAF",
            {{P::file, "B:OLD.WAF", "old"}}, CLOSE, holds("B:OLD.WAF", "6F 6C 64")),
        row("an existing output on a write-protected disk", Program::merisk, waffle, "B:OLD.ELM",
            {{P::file, "B:OLD.ELM", "old"}}, CLOSE, holds("B:OLD.ELM", "6F 6C 64")),
    };
}

}  // namespace catalogue
