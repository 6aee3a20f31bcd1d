// The fault expectations: how a run must end when one call to the host
// fails, by the kind of call, the error and what the call was for.  Every
// host runs its own calls against this one table: POSIX and Windows through
// their call tables in a test program, DOS through its table over the
// simulated DOS.
#pragma once

#include <string>

namespace catalogue {

// How a run with a fault ends.
enum class FaultOutcome {
    clean,        // as the run without a fault: the fault changes nothing
    success,      // the success line, from a run that took a fault in its stride
    open_input,   // "Problems trying to open input file."
    open_output,  // "Problems trying to open output file."
    close,        // "Problems trying to close files."
};

// What it leaves in the output.
enum class FaultOutput {
    clean,          // what the run without a fault leaves
    as_new,         // the conversion as if the output had been missing
    untouched,      // as it was; an output the failed open created is empty
    missing,        // as it was: a missing output is not created
    read_prefix,    // the conversion of a beginning of the input
    write_prefix,   // a beginning of the clean conversion, shorter
    console_prefix  // the clean output; each console stream a beginning of its clean text
};

struct FaultExpectation {
    const char* call;   // open, create, read, write, seek, close, identify, name
    const char* error;  // "*": any
    const char* role;   // input, output, output opening, probe, console; "*": any
    FaultOutcome outcome;
    FaultOutput output;
};

// A console that cannot be written is ignored, and so is the probe's close.
// A probe that fails, in its open or in the look that tells a folder from
// a file, counts as a missing output.  A look at a standard stream that
// fails at start-up makes the POSIX frame open /dev/null, in case the
// descriptor was closed; it is open, so /dev/null gets another number and
// is closed again, and the run is the clean one.  A file whose kind cannot
// be told is refused, since it might be a folder, and a file whose
// identity cannot be told (the DOS canonical name) is refused as an output
// together with any input, since it might be the same file.  An
// interrupted open, read or write is made again.  A short write is
// continued, and a full disk takes nothing more: the close reports it.
// Every other fault ends the run with the message of its step.
inline constexpr FaultExpectation FAULT_EXPECTATIONS[] = {
    {"open", "EINTR", "*", FaultOutcome::clean, FaultOutput::clean},  // retried
    {"open", "*", "input", FaultOutcome::open_input, FaultOutput::missing},
    {"open", "*", "probe", FaultOutcome::success, FaultOutput::as_new},
    {"open", "*", "output", FaultOutcome::open_output, FaultOutput::untouched},
    {"create", "*", "output", FaultOutcome::open_output, FaultOutput::missing},
    {"identify", "*", "console", FaultOutcome::clean, FaultOutput::clean},
    {"identify", "*", "input", FaultOutcome::open_input, FaultOutput::missing},
    {"identify", "*", "probe", FaultOutcome::success, FaultOutput::as_new},
    {"identify", "*", "output", FaultOutcome::open_output, FaultOutput::untouched},
    {"name", "*", "input", FaultOutcome::open_output, FaultOutput::untouched},
    {"name", "*", "probe", FaultOutcome::clean, FaultOutput::clean},
    {"name", "*", "output", FaultOutcome::open_output, FaultOutput::untouched},
    {"seek", "*", "output opening", FaultOutcome::open_output, FaultOutput::untouched},
    {"seek", "*", "output", FaultOutcome::close, FaultOutput::write_prefix},
    {"read", "EINTR", "*", FaultOutcome::clean, FaultOutput::clean},  // retried
    {"read", "*", "input", FaultOutcome::close, FaultOutput::read_prefix},
    {"write", "EINTR", "*", FaultOutcome::clean, FaultOutput::clean},  // retried
    {"write", "*", "output", FaultOutcome::close, FaultOutput::write_prefix},
    {"write", "*", "console", FaultOutcome::clean, FaultOutput::console_prefix},
    {"close", "*", "input", FaultOutcome::close, FaultOutput::clean},
    {"close", "*", "output", FaultOutcome::close, FaultOutput::clean},
    {"close", "*", "probe", FaultOutcome::clean, FaultOutput::clean},
};

inline const FaultExpectation* fault_expectation(const std::string& call, const std::string& error,
                                                 const std::string& role)
{
    for (const auto& row : FAULT_EXPECTATIONS)
        if (call == row.call && (row.error == std::string("*") || error == row.error) &&
            (row.role == std::string("*") || role == row.role))
            return &row;
    return nullptr;
}

}  // namespace catalogue
