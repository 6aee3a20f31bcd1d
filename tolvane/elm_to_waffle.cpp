#include "elm_to_waffle.hpp"

#include "delimiter_run.hpp"

void elm_to_waffle(MailboxStream& input, MailboxStream& output, bool output_existed)
{
    RunLength pending_run = 0;
    bool skip_line_ends = false;  // from a control-A until a byte other than LF is written
    for (int byte; (byte = read_byte(input)) != END_OF_INPUT;) {
        if (byte == CONTROL_A) {
            ++pending_run;
            skip_line_ends = true;
            continue;
        }
        if (pending_run > 0) {
            if (output_existed)
                output_existed = false;  // only the first run that ends is dropped
            else
                write_run(output, pending_run);
            pending_run = 0;
        }
        if (skip_line_ends && byte == LINE_FEED) continue;
        write_byte(output, byte);
        skip_line_ends = false;
    }
    // A run still pending here is dropped: the final run takes its place.
    write_run(output, FINAL_RUN_LENGTH);
}
