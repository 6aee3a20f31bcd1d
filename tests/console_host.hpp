// A host for the shared frame and streams whose consoles are strings and
// whose files are strings too, kept by name.  The tests build the frame
// over it once with each host's settings, so that what each host's
// consoles receive is seen on this machine, also for a process that has
// no console stream at all.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace console_host {

// What the two console streams have received.
std::string& standard_output();
std::string& standard_error();

// Which console streams the host gives.  A process started without one
// has no handle for it, as on Windows when there is no console: the host
// gives NO_FILE.  Both are given until a test says otherwise.
void give_consoles(bool output, bool error);

// Whether the console streams are terminals (character devices, written
// out at each line end) or pipes (written out when the frame flushes
// them); pipes until a test says otherwise.  Each write to standard
// output is kept apart, so that a test sees where the writes end.
void consoles_are_terminals(bool terminals);
std::vector<std::string>& writes_to_standard_output();

// The host's files, their bytes by their names.  An open of any other
// name is refused, but for an append, which creates the file.
std::map<std::string, std::string>& files();

}  // namespace console_host
