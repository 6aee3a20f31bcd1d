// The console texts of both programs, in one place.  Every text after the
// banner is followed by two line ends, which leave an empty line.
#pragma once

#include "host_settings.hpp"

#include <string_view>

namespace messages {

// The banner's second line, the same in both programs: the release, its
// licence, and the manual that the host's package carries, so that a
// newcomer knows where to look.  That is the manual pages on POSIX systems,
// and in the Windows and DOS packages, which have no man, the same pages as
// text (MANUAL_AS_TEXT_FILES, host_settings.hpp).  The manual pages' test
// holds each form to the project's version.
constexpr std::string_view ATTRIBUTION =
    platform::MANUAL_AS_TEXT_FILES
        ? "Version 1.0.0, MIT licence; the manuals are TOLVANE.TXT and MERISK.TXT."
        : "Version 1.0.0, MIT licence; the manual pages are tolvane(1) and merisk(1).";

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
