// The converter frame shared by `tolvane` and `merisk`: one fixed sequence
// of steps around a filter, with every console message and exit status.
#pragma once

#include "stream.hpp"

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

// Runs one conversion with the program's arguments (its own name first).
// Returns only after a successful one; on any failure it prints the
// failure's message and ends the process with status 1.
void run_converter(const ConverterProfile& profile, int argc, char** argv);

// Ends the process: standard output is written out first, then every
// stream still open is written out and closed.
[[noreturn]] void end_process(int status);
