#pragma once

#include "stream.hpp"

// Converts a Waffle 1.65 mailbox (read in text mode, so CR LF arrives as LF
// and a 0x1A ends it) into an Elm one (written in binary mode).  Every run
// followed by text gets a line of its own; a run still pending at the end,
// such as the final run of a Waffle file, is dropped.  `output_existed` is
// not used: Elm needs nothing between old and new mail.
void waffle_to_elm(MailboxStream& input, MailboxStream& output, bool output_existed);
