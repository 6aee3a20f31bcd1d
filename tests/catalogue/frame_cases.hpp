// The frame table: the arguments and the files before a run, against the
// literal console texts, the exit status and the files after it, for both
// programs.  Rows that hold on some hosts only name them: a folder's
// names, links and name forms differ from host to host.
#pragma once

#include "console.hpp"
#include "hex_bytes.hpp"
#include "runner.hpp"

#include <optional>
#include <string>
#include <vector>

namespace catalogue {

// A file after a run: its bytes, or missing.
struct After {
    std::string name;
    std::optional<std::string> bytes;
};

// One run and what it must give.
struct Case {
    Invocation run;
    unsigned hosts = EVERY_HOST;
    int status = 0;
    Text output;
    Text error;
    std::vector<After> after;
};

inline After missing(std::string name) { return {std::move(name), std::nullopt}; }
inline After holds(std::string name, const char* hex) { return {std::move(name), test::bytes(hex)}; }

// What tells the programs apart in the frame table.
struct Side {
    Program program;
    const Text& banner;
    const Text& syntax;
    const char* converted;  // MAILBOX appended to a new output
    const char* empty;      // an empty input converted into a new output
};

// A mailbox both programs accept: an Elm mailbox of one message, which to
// merisk is a run directly followed by an empty line.
inline constexpr const char* MAILBOX = "01*4 0A 41 0A";

inline const Side TOLVANE_SIDE = {Program::tolvane, TOLVANE_BANNER, TOLVANE_SYNTAX, "01*4 41 0D 0A 01*4",
                                  "01*4"};
inline const Side MERISK_SIDE = {Program::merisk, MERISK_BANNER, MERISK_SYNTAX, "01*4 0A 0A 41 0A", ""};

// The rows for one program.
inline std::vector<Case> frame_cases_of(const Side& s)
{
    using P = Prepared;
    const std::string mailbox = test::bytes(MAILBOX);
    const P in = {P::file, "IN", mailbox};
    const Text none;
    auto ok = [&](std::string label, unsigned hosts, std::vector<std::string> args, std::vector<P> before,
                  const std::string& out) {
        return Case{{std::move(label), s.program, args, std::move(before), {out}},
                    hosts,
                    0,
                    s.banner + success(args[0], args[1]),
                    none,
                    {holds(out, s.converted)}};
    };
    auto refused = [&](std::string label, unsigned hosts, std::vector<std::string> args,
                       std::vector<P> before, const Text& message, std::vector<After> after) {
        std::vector<std::string> look;
        look.reserve(after.size());
        for (const auto& a : after) look.push_back(a.name);
        return Case{{std::move(label), s.program, std::move(args), std::move(before), look},
                    hosts,
                    1,
                    s.banner,
                    message,
                    std::move(after)};
    };
    const After in_unchanged = holds("IN", MAILBOX);

    std::vector<Case> rows = {
        // Not exactly two arguments: nothing is opened or created.
        refused("no argument", EVERY_HOST, {}, {in}, s.syntax, {missing("OUT")}),
        refused("one argument", EVERY_HOST, {"IN"}, {in}, s.syntax, {missing("OUT")}),
        refused("three arguments", EVERY_HOST, {"IN", "OUT", "MORE"}, {in}, s.syntax,
                {missing("OUT"), missing("MORE")}),
        refused("four arguments", EVERY_HOST, {"A", "B", "C", "D"}, {in}, s.syntax, {missing("C")}),
        // As many as a DOS command tail can hold, 64 words in 127 bytes.
        // No DOS command line carries as many: the tail itself is split
        // by the DOS start-up's own test.
        refused("sixty-four arguments", POSIX | WINDOWS, std::vector<std::string>(64, "A"), {in}, s.syntax,
                {missing("A")}),

        // The success line names both paths exactly as given.
        ok("success", EVERY_HOST, {"IN", "OUT"}, {in}, "OUT"),
        ok("success with ./ before the output", POSIX | WINDOWS, {"IN", "./OUT"}, {in}, "OUT"),
        ok("success with .\\ before the output", WINDOWS | DOS, {"IN", ".\\OUT"}, {in}, "OUT"),
        ok("paths that look like a format", POSIX | WINDOWS, {"IN%s%n%d", "OUT %s%n"},
           {{P::file, "IN%s%n%d", mailbox}}, "OUT %s%n"),
        // Names outside any 8-bit code page: 受信箱.elm and 郵便.box.
        ok("Japanese names", POSIX | WINDOWS,
           {"\xE5\x8F\x97\xE4\xBF\xA1\xE7\xAE\xB1.elm", "\xE9\x83\xB5\xE4\xBE\xBF.box"},
           {{P::file, "\xE5\x8F\x97\xE4\xBF\xA1\xE7\xAE\xB1.elm", mailbox}}, "\xE9\x83\xB5\xE4\xBE\xBF.box"),

        // A null device takes the conversion and keeps nothing: a
        // character device, never the same file as the input.
        {{"a null device as the output", s.program, {"IN", "/dev/null"}, {in}, {"IN"}},
         POSIX,
         0,
         s.banner + success("IN", "/dev/null"),
         none,
         {in_unchanged}},
        {{"a null device as the output", s.program, {"IN", "NUL"}, {in}, {"IN"}},
         WINDOWS | DOS,
         0,
         s.banner + success("IN", "NUL"),
         none,
         {in_unchanged}},

        // A null device as the input is an empty mailbox: its first read
        // gives the end, on every host (FreeDOS and DOSBox would fill
        // every read of NUL for ever).
        {{"a null device as the input", s.program, {"/dev/null", "OUT"}, {}, {"OUT"}},
         POSIX,
         0,
         s.banner + success("/dev/null", "OUT"),
         none,
         {holds("OUT", s.empty)}},
        {{"a null device as the input", s.program, {"NUL", "OUT"}, {}, {"OUT"}},
         WINDOWS | DOS,
         0,
         s.banner + success("NUL", "OUT"),
         none,
         {holds("OUT", s.empty)}},

        // The input: a missing one creates no output.
        refused("missing input", EVERY_HOST, {"NOSUCH", "OUT"}, {}, OPEN_INPUT, {missing("OUT")}),
        refused("a folder as the input", EVERY_HOST, {"DIR", "OUT"}, {{P::folder, "DIR", ""}}, OPEN_INPUT,
                {missing("OUT")}),

        // The output.
        refused("a folder as the output", EVERY_HOST, {"IN", "DIR"}, {in, {P::folder, "DIR", ""}},
                OPEN_OUTPUT, {in_unchanged}),
        refused("a read-only output", EVERY_HOST, {"IN", "OUT"}, {in, {P::read_only, "OUT", "old"}},
                OPEN_OUTPUT, {holds("OUT", "6F 6C 64")}),
        refused("an output in a missing folder, with /", POSIX | WINDOWS, {"IN", "NODIR/OUT"}, {in},
                OPEN_OUTPUT, {missing("NODIR")}),
        refused("an output in a missing folder, with \\", WINDOWS | DOS, {"IN", "NODIR\\OUT"}, {in},
                OPEN_OUTPUT, {missing("NODIR")}),

        // The input file itself, under any of its names, is never the
        // output: it would read what it writes and never end.
        refused("the input as the output", EVERY_HOST, {"IN", "IN"}, {in}, OPEN_OUTPUT, {in_unchanged}),
        refused("the input as ./IN", POSIX | WINDOWS, {"IN", "./IN"}, {in}, OPEN_OUTPUT, {in_unchanged}),
        refused("the input as .\\IN", WINDOWS | DOS, {"IN", ".\\IN"}, {in}, OPEN_OUTPUT, {in_unchanged}),
        refused("the input through a hard link", POSIX | WINDOWS, {"IN", "HARD"},
                {in, {P::hard_link, "HARD", "IN"}}, OPEN_OUTPUT, {in_unchanged}),
        refused("the input through a symbolic link", POSIX, {"IN", "SOFT"},
                {in, {P::symbolic_link, "SOFT", "IN"}}, OPEN_OUTPUT, {in_unchanged}),
        refused("the input in small letters", DOS, {"IN", "in"}, {in}, OPEN_OUTPUT, {in_unchanged}),
        refused("the input through a folder and back", DOS, {"IN", "SUB\\..\\IN"},
                {in, {P::folder, "SUB", ""}}, OPEN_OUTPUT, {in_unchanged}),
        refused("the input with its drive", DOS, {"IN", "C:IN"}, {in}, OPEN_OUTPUT, {in_unchanged}),
    };
    return rows;
}

inline std::vector<Case> frame_cases()
{
    std::vector<Case> rows = frame_cases_of(TOLVANE_SIDE);
    for (auto& row : frame_cases_of(MERISK_SIDE)) rows.push_back(std::move(row));
    return rows;
}

}  // namespace catalogue
