#include "waffle_to_elm.hpp"

#include "scan/steps.hpp"

namespace {

// The two states of the conversion are the spans of the scan: copying text
// (`copy_writing_runs`; the input's text mode drops the CRs and ends the
// input at a 0x1A on the way), and counting a delimiter run
// (`count_run`).  The decision is taken where a run ends: it gets a line of
// its own, as AFTER_RUN says, which the scan may also do itself for the
// runs it meets in bulk.
constexpr AfterRun AFTER_RUN = AfterRun::line_end_added;

struct WaffleStates {
    template <class Scan>
    void operator()(Scan& scan)
    {
        while (scan.copy_writing_runs()) {
            RunLength pending_run = scan.count_run();
            if (scan.peek() == END_OF_INPUT) break;  // a run at the end is dropped
            // The byte that ended the run starts the text after its line.
            scan.put_run(pending_run);
            scan.end_run();
        }
    }
};

}  // namespace

void waffle_to_elm(MailboxStream& input, MailboxStream& output, bool /*output_existed*/)
{
    scan_spans<AFTER_RUN>(input, output, WaffleStates{});
}
