#include "elm_to_waffle.hpp"

#include "delimiter_run.hpp"

// The states of the conversion are places in the loop: copying text (the
// spans of `copy_until`), counting a delimiter run (`pending_run` above 0),
// and skipping the line ends after it (where a `skip_line_ends` flag would
// be set).  Every byte between two control-A bytes but those line ends
// moves in bulk.
void elm_to_waffle(MailboxStream& input, MailboxStream& output, bool output_existed)
{
    int byte = copy_until(input, output, CONTROL_A);
    while (byte != END_OF_INPUT) {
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
        while (byte == LF) byte = read_byte(input);
        if (byte == CONTROL_A || byte == END_OF_INPUT) continue;
        write_byte(output, byte);
        byte = copy_until(input, output, CONTROL_A);
    }
    write_run(output, FINAL_RUN_LENGTH);
}
