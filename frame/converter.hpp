// The converter frame shared by `tolvane` and `merisk`: one fixed sequence
// of steps around a filter, with every console message and exit status.
//
// The frame is three layers, each callable on its own: `convert` does the
// conversion of two paths and gives its outcome; `run_frame` adds the
// banner and the message for that outcome on the console streams;
// `run_converter`, the programs' frame, makes the process ready and ends it
// after a failure.  Tests and fuzz targets call the first two as they are.
#pragma once

#include "stream.hpp"

#include <cstdint>

// A conversion: reads `input` to its end and writes to `output`.  It
// reports nothing; a failed read looks like the end of the input, and a
// failed write shows when the frame closes the output.
using Filter = void (*)(MailboxStream& input, MailboxStream& output, bool output_existed);

// Everything in which the two programs differ.
struct ConverterProfile {
    const char* banner_title;  // the banner's first line, without its full stop
    const char* command_name;  // shown in the syntax message
    const char* input_mode;    // stream mode for `inpath`
    const char* output_mode;   // stream mode for `outpath`; always an appending one
    bool probe_output;         // whether to learn first if `outpath` already exists
    Filter filter;
};

// How a conversion ended; each failure has its message.
enum class Outcome : std::uint8_t {
    success,
    wrong_arguments,  // not exactly two
    input_refused,    // the input could not be opened
    output_refused,   // the output could not be opened, or it is the input file
    close_failed,     // a read, a write-out or a close failed
};

// The whole conversion of the program's arguments (its own name first):
// opens the input, probes the output where the profile asks for it, opens
// the output, runs the filter and closes both files.  Nothing is opened
// unless there are exactly two arguments, and no stream is left open.
// Both streams move `block_size` bytes per call to the host and take
// `fast_path` (vectors/fast_paths.hpp), which tests choose.
Outcome convert(const ConverterProfile& profile, int argc, const char* const* argv,
                std::size_t block_size = DEFAULT_BLOCK_SIZE, FastPath fast_path = best_fast_path());

// The banner on standard output, the conversion, and the message for its
// outcome; gives the exit status, 0 after a success and 1 after a failure.
int run_frame(const ConverterProfile& profile, int argc, const char* const* argv,
              std::size_t block_size = DEFAULT_BLOCK_SIZE);

// Runs one conversion with the program's arguments.  Returns only after a
// successful one; on any failure it prints the failure's message and ends
// the process with status 1.
void run_converter(const ConverterProfile& profile, int argc, const char* const* argv,
                   std::size_t block_size = DEFAULT_BLOCK_SIZE);

// Ends the process: standard output is written out first, then every
// stream still open is written out and closed.
[[noreturn]] void end_process(int status);
