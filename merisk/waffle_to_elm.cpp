#include "waffle_to_elm.hpp"

#include "delimiter_run.hpp"

// The two states of the conversion are the two loops: the outer one copies
// text, the inner one counts a delimiter run.  A byte of text then costs one
// test of its own besides the streams' window tests.
void waffle_to_elm(MailboxStream& input_stream, MailboxStream& output_stream, bool /*output_existed*/)
{
    ReadCursor input(input_stream);
    WriteCursor output(output_stream);
    for (int byte; (byte = read_byte(input)) != END_OF_INPUT;) {
        if (byte == CONTROL_A) {
            RunLength pending_run = 1;
            while ((byte = read_byte(input)) == CONTROL_A) ++pending_run;
            if (byte == END_OF_INPUT) break;  // a run at the end is dropped
            write_run(output, pending_run);
            write_byte(output, LINE_FEED);
        }
        write_byte(output, byte);
    }
}
