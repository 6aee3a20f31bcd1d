#include "elm_to_waffle.hpp"

#include "scan/steps.hpp"

namespace {

// The states of the conversion are the spans of the scan: copying text
// (`copy_to_run`, `copy_writing_runs`), counting a delimiter run
// (`count_run`), and skipping the line ends after it (`end_run`); the
// decisions are taken where one span ends and the next begins.  Every run
// that ends is written and followed as AFTER_RUN says, but the first when
// the output existed: until that one has gone, the scan leaves every run
// to the filter (`copy_to_run`), and from then on it may write those it
// meets in bulk itself (`copy_writing_runs`).
constexpr AfterRun AFTER_RUN = AfterRun::line_ends_dropped;

struct ElmStates {
    bool output_existed;

    template <class Scan>
    void operator()(Scan& scan)
    {
        while (output_existed ? scan.copy_to_run() : scan.copy_writing_runs()) {
            RunLength pending_run = scan.count_run();
            // A run still pending at the end is dropped: the final run takes
            // its place.
            if (scan.peek() == END_OF_INPUT) break;
            if (output_existed)
                output_existed = false;  // only the first run that ends is dropped
            else
                scan.put_run(pending_run);
            // Every LF up to the next other byte goes; a control-A there
            // starts another run, any other byte the text.
            scan.end_run();
        }
    }
};

}  // namespace

void elm_to_waffle(MailboxStream& input, MailboxStream& output, bool output_existed)
{
    scan_spans<AFTER_RUN>(input, output, ElmStates{output_existed});
    write_run(output, FINAL_RUN_LENGTH);
}
