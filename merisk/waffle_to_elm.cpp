#include "waffle_to_elm.hpp"

#include "delimiter_run.hpp"

// The two states of the conversion: copying text, in the spans of
// `copy_until` (the input's text mode has already dropped the CRs and
// ended the input at a 0x1A), and counting a delimiter run.
void waffle_to_elm(MailboxStream& input, MailboxStream& output, bool /*output_existed*/)
{
    int byte = copy_until(input, output, CONTROL_A);
    while (byte != END_OF_INPUT) {
        RunLength pending_run = 0;
        for (; byte == CONTROL_A; byte = read_byte(input)) ++pending_run;
        if (byte == END_OF_INPUT) break;  // a run at the end is dropped
        write_run(output, pending_run);
        write_byte(output, LF);
        write_byte(output, byte);
        byte = copy_until(input, output, CONTROL_A);
    }
}
