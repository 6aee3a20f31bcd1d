// What the parts of the stream share and nothing else needs.
#pragma once

#include "stream.hpp"

// Hands the pending output to the file; false when it failed now or
// earlier.  Leaves an empty write window.
bool write_out(MailboxStream& stream);
