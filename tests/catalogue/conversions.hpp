// The conversion table: input bytes against the bytes appended to the
// output, for both programs, into a new and into an existing output.  One
// table for every host: the conversion tests run it through the built
// programs, and the block tests through the streams with every block size.
// Its rows show each rule of the two mailbox forms and the DOS modes, and
// its edges; the long rows at the places of the scans' chunks and blocks
// are in chunk_conversions.hpp.
#pragma once

namespace cases {

struct Case {
    const char* name;
    const char* input;     // as test::bytes reads it: "41 0D 0A", "01*300", "0D0A*3"
    const char* appended;  // what lands after what the output held
};

// What an earlier conversion may have left in each form: mail ending in a
// final run, and Elm mail.
inline constexpr const char* EARLIER_WAFFLE = "58 0D 0A 01 01 01 01";
inline constexpr const char* EARLIER_ELM = "58 0A 01 0A";

// tolvane into a new output.
inline constexpr Case TOLVANE_NEW[] = {
    {"two messages", "01*4 0A 48 69 0A 01*4 0A 59 6F 0A", "01*4 48 69 0D 0A 01*4 59 6F 0D 0A 01*4"},
    {"empty input", "", "01*4"},
    {"run directly followed by text", "01*4 46 6F", "01*4 46 6F 01*4"},
    {"all LFs after a run go", "01 0A 0A 0A 41", "01 41 01*4"},
    {"LFs elsewhere stay", "41 0A 0A 42", "41 0D 0A 0D 0A 42 01*4"},
    {"CR is ordinary", "41 0D 0A 42", "41 0D 0D 0A 42 01*4"},
    {"CR ends the skipping", "01*4 0D 0A 41", "01*4 0D 0D 0A 41 01*4"},
    {"run at the very end", "41 0A 01 01", "41 0D 0A 01*4"},
    {"run and LF at the very end", "41 0A 01 01 0A", "41 0D 0A 01*6"},
    {"control-A only", "01 01 01", "01*4"},
    {"delimiter lines in a row", "01*4 0A 01*4 0A 41", "01*8 41 01*4"},
    {"message closed by its own delimiter", "01*4 0A 41 0A 01*4 0A", "01*4 41 0D 0A 01*8"},
    {"single control-A in a line", "41 01 42", "41 01 42 01*4"},
    {"1A FF 00 are ordinary", "41 1A FF 00 42", "41 1A FF 00 42 01*4"},
    {"long run", "01*300 0A 41", "01*300 41 01*4"},
    {"run longer than 32767", "01*40000 0A 41 01*70000 42", "01*40000 41 01*70000 42 01*4"},
    {"run longer than 65535", "01*65537 41", "01*65537 41 01*4"},
    {"512-byte load boundary", "41*510 0A 01*4 0A 0A 42", "41*510 0D 0A 01*4 42 01*4"},
    {"CR LF across a 512-byte load", "41*511 0D 0A 01 0A 42", "41*511 0D 0D 0A 01 42 01*4"},
    {"run across a block", "41*65534 01*4 0A 42", "41*65534 01*4 42 01*4"},
};

// tolvane into an output that existed, empty or not: the first run that
// ends is dropped.
inline constexpr Case TOLVANE_EXISTING[] = {
    {"first run and its LF go", "01*4 0A 48 69 0A 01*4 0A 59 6F 0A", "48 69 0D 0A 01*4 59 6F 0D 0A 01*4"},
    {"empty input", "", "01*4"},
    {"run directly followed by text", "01*4 46 6F", "46 6F 01*4"},
    {"control-A only", "01 01 01", "01*4"},
    {"first run in the middle", "41 0A 01*4 0A 42 0A 01*4 0A 43", "41 0D 0A 42 0D 0A 01*4 43 01*4"},
    {"no run: nothing discarded", "41 0A", "41 0D 0A 01*4"},
    {"pending run at the end leaves the flag", "41 01 01", "41 01*4"},
    {"long first run", "01*40000 0A 41 01*3 42", "41 01*3 42 01*4"},
};

// merisk, the same into a new and into an existing output.
inline constexpr Case MERISK[] = {
    {"empty input", "", ""},
    {"no control-A: only CR goes", "48 69 0D 0A 6F 6B 0D 0A", "48 69 0A 6F 6B 0A"},
    {"lone CR", "41 0D 42", "41 42"},
    {"run at the very start", "01*4 46 6F", "01*4 0A 46 6F"},
    {"run at the very end", "41 0D 0A 01*4", "41 0A"},
    {"control-A only", "01 01 01", ""},
    {"runs keep their lengths", "01 41 01 01 42", "01 0A 41 01 01 0A 42"},
    {"single control-A in a line", "41 01 42", "41 01 0A 42"},
    {"run followed by CR LF", "01*4 0D 0A 41", "01*4 0A 0A 41"},
    {"1A ends the input", "41 42 1A 43 44", "41 42"},
    {"run before 1A is dropped", "41 01 01 1A 42", "41"},
    {"1A first", "1A 41", ""},
    {"FF and 00 are ordinary", "41 FF 00 42", "41 FF 00 42"},
    {"long run", "01*300 41", "01*300 0A 41"},
    {"run longer than 65535", "01*70000 41", "01*70000 0A 41"},
    {"written by tolvane", "01*4 41 0D 0A 42 0D 0A 01*4 43 0D 0A 01*4", "01*4 0A 41 0A 42 0A 01*4 0A 43 0A"},
    {"CR at a 512-byte load boundary", "41*511 0D 0A 01 42", "41*511 0A 01 0A 42"},
    {"1A at a 512-byte load boundary", "41*511 1A 42", "41*511"},
    {"CR LF across a block", "41*65535 0D 0A 01*4 42", "41*65535 0A 01*4 0A 42"},
};

}  // namespace cases
