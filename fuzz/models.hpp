// Plain definitions of the DOS text modes and of both conversions over
// whole byte strings, written apart from the streams and the filters so
// that the fuzz targets can hold the real code against them; and the maps
// that turn arbitrary bytes into the mailbox forms the round trips need.
#pragma once

#include <string>
#include <string_view>

namespace fuzz {

// Text reading: the stored bytes up to the first 0x1A, every CR removed.
std::string text_read(std::string_view stored);

// Text writing: each LF stored as CR LF, every other byte as it is.
std::string text_write(std::string_view handed);

// The bytes tolvane appends for the Elm mailbox `elm`.
std::string elm_to_waffle_model(std::string_view elm, bool output_existed);

// The bytes merisk appends for the stored Waffle mailbox `waffle`.
std::string waffle_to_elm_model(std::string_view waffle);

// An Elm mailbox in its plain form made from any bytes: each message is a
// delimiter line (a run, then LF) and text that holds no 0x01, CR or 0x1A
// and does not begin with an LF.
std::string plain_elm_form(std::string_view any);

// An Elm mailbox of the class whose Waffle form survives merisk and then
// tolvane: no CR and no 0x1A, and not ending in a delimiter line.
std::string loose_elm_form(std::string_view any);

}  // namespace fuzz
