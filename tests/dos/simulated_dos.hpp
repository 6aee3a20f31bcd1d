// A DOS simulated over a folder of the build machine, behind the DOS
// host's call table (frame/dos/dos_calls.hpp), so that the DOS platform
// layer builds and runs natively in the ordinary tests.  Test code only.
//
// Drive C: is the folder.  Names are DOS names: no case, "\" or "/"
// between the parts, "." and "..", an optional "C:"; NUL is the null
// device, which, as on FreeDOS and in DOSBox, never ends when read.  The
// files of the folder carry their names in capitals.  A file without
// write permission on the build machine is a read-only file to
// DOS.  What DOS does is kept where it matters to the host: an open of
// a folder or of a read-only file for writing is refused, creating a
// file that is there fails, a write of no bytes cuts the file off where
// it stands, a full disk takes fewer bytes than asked without an error,
// and a critical error asks the user unless the handler that fails it
// was installed.
#pragma once

#include "dos_calls.hpp"

#include <cstdint>
#include <string>

namespace simulated_dos {

// Puts the table of the simulated DOS in place over `folder`, with
// standard output and standard error (handles 1 and 2) going to the files
// `output` and `error`, and every other handle closed.  `free_bytes`, when
// not negative, is the room left on the disk.
void start(const std::string& folder, const std::string& output, const std::string& error,
           long long free_bytes = -1);

// Closes what is still open.
void stop();

// Leaves `free_bytes` of room on the disk from now on.
void set_free_bytes(long long free_bytes);

// The table of the simulated DOS, for a test to wrap.
const platform::dos::DosCalls& calls();

// A critical error, as a write-protected disk or a drive that is not
// ready gives, met by a call: true when the handler that fails it is
// installed, so that the call fails with error 83; otherwise real DOS
// would stop and ask "Abort, Retry, Fail?", which `asked_the_user` then
// tells.
bool critical_error();
bool asked_the_user();

// The handles DOS has open beyond the console's, for a test to check that
// nothing leaks.
int open_handles();

}  // namespace simulated_dos
