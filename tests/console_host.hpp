// A host for the shared frame and streams whose consoles are strings and
// which has no files: every open is refused.  The tests build the frame
// over it once with each host's settings, so that what each host's
// consoles receive is seen on this machine.
#pragma once

#include <string>

namespace console_host {

// What the two console streams have received.
std::string& standard_output();
std::string& standard_error();

}  // namespace console_host
