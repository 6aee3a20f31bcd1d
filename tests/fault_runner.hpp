// What the fault runner's parts share: the runner itself (fault_runner.cpp)
// and the host's faulty call table (posix/fault_calls.cpp,
// windows/fault_calls.cpp).
#pragma once

#include "platform.hpp"

#include <string>
#include <string_view>

namespace faults {

// The kinds of call that can be made to fail.  "identify" is the call that
// tells what an open file is: fstat on POSIX, GetFileInformationByHandle
// on Windows.
enum Call { OPEN, READ, WRITE, CLOSE, IDENTIFY, CALLS };

// The paths of this run, to tell the input from the output by name.
extern std::string_view inpath;
extern std::string_view outpath;
// The host's error code that the failing call gives.
extern int error;

// Counts the call; true when it is the one to fail, which is then reported
// with its role: "input", "output", "probe", "console" or
// "other".
bool fails_now(Call call, const std::string& role);

// The roles of the handles this run opened.
void opened(platform::FileHandle file, const std::string& role);
void closed(platform::FileHandle file);
std::string role_of(platform::FileHandle file);

// The host's part: the error named by `name` ("EIO", "ENOSPC", "EACCES",
// "EMFILE", "EBADF", "EINTR"), 0 for one the host does not have; and the
// faulty calls put in place of the real ones.
int error_named(std::string_view name);
void install_faulty_calls();

}  // namespace faults
