// The stream-mode table: what a mailbox stream delivers of the stored
// bytes, and stores of the bytes handed to it, in each mode, as the DOS
// text and binary modes have it.  Every host runs it through its own
// platform layer.
#pragma once

namespace catalogue {

struct ReadCase {
    const char* mode;
    const char* stored;     // as test::bytes reads it
    const char* delivered;  // before END_OF_INPUT
};

inline constexpr ReadCase READ_CASES[] = {
    {"r", "41 0D 0A 42 0D 43 0D", "41 0A 42 43"},  // every CR goes, not only before LF
    {"r", "41 1A 42", "41"},                       // 0x1A ends the input
    {"r", "1A 41", ""},
    {"r", "0D 0D 0D", ""},
    {"r", "", ""},
    {"rb", "0D 1A FF 00 0A", "0D 1A FF 00 0A"},  // binary changes nothing
    {"rb", "", ""},
    {"rt", "41 0D 0A 1A 42", "41 0A"},
    {"r+", "41 0D 0A", "41 0A"},  // "+" alone: the default mode, text
    {"rx", "41 0D 0A", "41 0A"},  // an unknown letter: the default
    {"r+b", "41 0D 0A 1A", "41 0D 0A 1A"},
    {"rb+", "41 0D 0A 1A", "41 0D 0A 1A"},
    {"rbz", "0D 1A", "0D 1A"},     // later characters are ignored
    {"a+", "41 0D 0A 1A 42", ""},  // an output is never read, "+" or not
    {"a+b", "41 0D 0A", ""},
    // A CR, a 0x1A or a CR LF pair where one load of 512 ends and the next
    // begins.
    {"r", "78*511 0D 79", "78*511 79"},
    {"r", "78*511 1A 79", "78*511"},
    {"r", "78*511 0D 0A 79", "78*511 0A 79"},
    {"r", "78*512 0D 0A 79", "78*512 0A 79"},
    {"r", "78*510 0D 0D 0A 0D 79", "78*510 0A 79"},
    {"rb", "78*511 0D 1A 79", "78*511 0D 1A 79"},
};

// What a mode asks of a file that may be read but not written.  A "+"
// after "r", or after the translation letter that follows it, asks to
// write the file too, so the open is refused; a "+" after that is one of
// the ignored characters.  Without it the file is read, in the mode's
// translation; and an "a" always writes.
struct AccessCase {
    const char* mode;
    const char* delivered;  // of READ_ONLY_STORED; null: the open is refused
};

inline constexpr const char* READ_ONLY_STORED = "41 0D 0A 1A 42";
inline constexpr AccessCase READ_ONLY_CASES[] = {
    {"rb", "41 0D 0A 1A 42"}, {"rb+", nullptr},  // update access, not a binary read
    {"r+b", nullptr},         {"r+", nullptr},  {"rt+", nullptr},
    {"r", "41 0A"},           {"rt", "41 0A"},  {"rbx+", "41 0D 0A 1A 42"},  // a fourth "+" is ignored
    {"a", nullptr},           {"a+b", nullptr},
};

struct WriteCase {
    const char* mode;
    const char* handed;
    const char* stored;  // in a file that was missing
};

inline constexpr WriteCase WRITE_CASES[] = {
    {"a", "41 0A 42 0D 0A", "41 0D 0A 42 0D 0D 0A"},  // CR LF handed in: CR CR LF
    {"a+", "0A 0A 1A", "0D 0A 0D 0A 1A"},             // no 0x1A added or removed
    {"at", "0A", "0D 0A"},
    {"a+t", "0A", "0D 0A"},
    {"ab", "41 0A 42 0D 0A 1A FF 00", "41 0A 42 0D 0A 1A FF 00"},
    {"a+b", "0A 0D", "0A 0D"},
    {"ab+", "0A", "0A"},
    {"a", "", ""},
    // LF bytes on either side of a write-out of 512, and a block with room
    // for the CR of a CR LF pair but not for the LF.
    {"a", "78*511 0A 0A 79*600 0A", "78*511 0D 0A 0D 0A 79*600 0D 0A"},
    {"a", "78*512 0A 79", "78*512 0D 0A 79"},
    {"a", "78*513 0A", "78*513 0D 0A"},
};

// What an appending stream keeps of what a file held: the earlier bytes,
// then those of each write in turn.
inline constexpr const char* EARLIER = "58 0D 0A";
inline constexpr WriteCase APPEND_CASES[] = {
    {"a+", "41 0A", "58 0D 0A 41 0D 0A"},
    {"a+b", "42 0A", "58 0D 0A 42 0A"},
    {"a", "", "58 0D 0A"},
};

}  // namespace catalogue
