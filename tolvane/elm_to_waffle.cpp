#include "elm_to_waffle.hpp"

#include "delimiter_run.hpp"

// The states of the conversion are places in the loop: copying text,
// counting a delimiter run (`pending_run` above 0), and skipping the line
// ends after it (where a `skip_line_ends` flag would be set).  A byte of
// text then costs one test of its own besides the streams' window tests.
void elm_to_waffle(MailboxStream& input_stream, MailboxStream& output_stream, bool output_existed)
{
    ReadCursor input(input_stream);
    WriteCursor output(output_stream);
    int byte = read_byte(input);
    while (byte != END_OF_INPUT) {
        if (byte != CONTROL_A) {
            write_byte(output, byte);
            byte = read_byte(input);
            continue;
        }
        RunLength pending_run = 0;
        for (; byte == CONTROL_A; byte = read_byte(input)) ++pending_run;
        // A run still pending at the end is dropped: the final run takes its
        // place.
        if (byte == END_OF_INPUT) break;
        if (output_existed)
            output_existed = false;  // only the first run that ends is dropped
        else
            write_run(output, pending_run);
        // Every LF up to the next other byte goes; a control-A there starts
        // another run.
        while (byte == LINE_FEED) byte = read_byte(input);
    }
    write_run(output, FINAL_RUN_LENGTH);
}
