#pragma once

#include "stream.hpp"

// Every conversion ends with a run of this many control-A bytes, which
// closes the last message of a Waffle mailbox.
constexpr int FINAL_RUN_LENGTH = 4;

// Converts an Elm mailbox (read in binary mode) into a Waffle one (written
// in text mode, so each LF is stored as CR LF).  Each delimiter run is
// joined to the text after it by dropping the line ends in between; when
// the output already existed, the first run of the input is dropped, as
// the final run already at the end of the output stands in its place; the
// final run is always written last.
void elm_to_waffle(MailboxStream& input, MailboxStream& output, bool output_existed);
