// The console texts of both programs, in one place.  Every text after the
// banner is followed by two line ends, which leave an empty line.
#pragma once

#include <string_view>

namespace messages {

// The banner's second line, the same in both programs and on every host:
// the release, its licence, and where a newcomer finds the manual (the
// manual page on POSIX systems; in the Windows and DOS packages,
// README.TXT, which names the manual's files).  The manual pages' test
// holds it to the project's version.
constexpr std::string_view ATTRIBUTION =
    "Version 1.0.0, MIT licence; the manual is the man page or README.TXT.";

constexpr std::string_view SYNTAX_START = "Syntax:  ";
constexpr std::string_view SYNTAX_END = " inpath outpath";
constexpr std::string_view CANNOT_OPEN_INPUT = "Problems trying to open input file.";
constexpr std::string_view CANNOT_OPEN_OUTPUT = "Problems trying to open output file.";
constexpr std::string_view CANNOT_CLOSE = "Problems trying to close files.";
constexpr std::string_view SUCCESS_START = "Successful conversion of ";
constexpr std::string_view SUCCESS_MIDDLE = " to ";
constexpr std::string_view SUCCESS_END = ".";

constexpr std::string_view LINE_END = "\n";
constexpr std::string_view MESSAGE_END = "\n\n";

}  // namespace messages
