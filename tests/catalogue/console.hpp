// Every console text of both programs, written out once as the bytes a
// console of each kind receives: with LF line ends, as on POSIX, and with
// CR LF, as on Windows and DOS, whose consoles are DOS text streams.  The
// banners differ in their attribution line as well: on POSIX it names the
// manual pages, on Windows and DOS the manuals' text files.
#pragma once

#include <string>
#include <string_view>

namespace catalogue {

// A console text in both forms.
struct Text {
    std::string lf;
    std::string crlf;
};

inline Text operator+(const Text& one, const Text& other)
{
    return {one.lf + other.lf, one.crlf + other.crlf};
}

// A text without a line end, the same in both forms.
inline Text plain(std::string_view text) { return {std::string(text), std::string(text)}; }

inline const Text TOLVANE_BANNER = {
    "Tolvane 1.0 - Convert Elm mailbox files for use with Waffle 1.65.\n"
    "Version 1.0.0, MIT licence; the manual pages are tolvane(1) and merisk(1).\n"
    "\n",
    "Tolvane 1.0 - Convert Elm mailbox files for use with Waffle 1.65.\r\n"
    "Version 1.0.0, MIT licence; the manuals are TOLVANE.TXT and MERISK.TXT.\r\n"
    "\r\n"};

inline const Text MERISK_BANNER = {
    "Merisk 1.0 - Convert Waffle 1.65 mailbox files for use with Elm or PCElm.\n"
    "Version 1.0.0, MIT licence; the manual pages are tolvane(1) and merisk(1).\n"
    "\n",
    "Merisk 1.0 - Convert Waffle 1.65 mailbox files for use with Elm or PCElm.\r\n"
    "Version 1.0.0, MIT licence; the manuals are TOLVANE.TXT and MERISK.TXT.\r\n"
    "\r\n"};

inline const Text TOLVANE_SYNTAX = {"Syntax:  tolvane inpath outpath\n\n",
                                    "Syntax:  tolvane inpath outpath\r\n\r\n"};
inline const Text MERISK_SYNTAX = {"Syntax:  merisk inpath outpath\n\n",
                                   "Syntax:  merisk inpath outpath\r\n\r\n"};

inline const Text OPEN_INPUT = {"Problems trying to open input file.\n\n",
                                "Problems trying to open input file.\r\n\r\n"};
inline const Text OPEN_OUTPUT = {"Problems trying to open output file.\n\n",
                                 "Problems trying to open output file.\r\n\r\n"};
inline const Text CLOSE = {"Problems trying to close files.\n\n", "Problems trying to close files.\r\n\r\n"};

// "Successful conversion of IN to OUT." and its empty line.
inline Text success(std::string_view inpath, std::string_view outpath)
{
    return plain("Successful conversion of ") + plain(inpath) + plain(" to ") + plain(outpath) +
           Text{".\n\n", ".\r\n\r\n"};
}

}  // namespace catalogue
