#include "waffle_to_elm.hpp"

#include "delimiter_run.hpp"

void waffle_to_elm(MailboxStream& input, MailboxStream& output, bool /*output_existed*/)
{
    RunLength pending_run = 0;
    for (int byte; (byte = read_byte(input)) != END_OF_INPUT;) {
        if (byte == CONTROL_A) {
            ++pending_run;
            continue;
        }
        if (pending_run > 0) {
            write_run(output, pending_run);
            write_byte(output, LINE_FEED);
            pending_run = 0;
        }
        write_byte(output, byte);
    }
}
