// The filters' scans: one pass over each block that moves a mailbox from
// the input to the output with both streams' modes.
//
// A filter is a state machine over spans (`ElmStates`, `WaffleStates`),
// written once as a template over a scan, and its run policy: what
// follows a delimiter run that ends in the form it writes (`AfterRun`: the
// line ends after it go, or a line end is added).  The filter hands the
// scan both (`scan_spans`), and the scan gives the states these steps:
//   copy_to_run()        the text up to the next control-A, to the
//                        output: true at a control-A, false at the end of
//                        the input; every run is left to the states;
//   copy_writing_runs()  the same, but the scan may also write the runs it
//                        meets in bulk itself, each with what follows it
//                        as the policy says; true at a run that it leaves
//                        to the states;
//   count_run()          takes the control-A bytes there, gives how many;
//   peek()               the next byte, untaken, or END_OF_INPUT;
//   end_run()            what follows a run, as the policy says: the LFs
//                        there taken, or an LF put;
//   put_run(length)      writes a run of `length` control-A bytes;
//   put(byte)            writes one byte with the output's mode.
// The states decide which runs are written (the first one goes when the
// output existed) and where the input ends; the policy is the same for
// every run they write, which is what lets the scan write runs in bulk.
// Text moves with the input's and the output's mode together: its CRs are
// dropped and a 0x1A ends the input in text reading, each LF is stored as
// CR LF in text writing.
//
// There are two scans.  `PortableScan`, the portable twin, takes each span
// from the stream's read window with `memchr` and hands it to `write_span`;
// every host and the DOS build run it.  `VectorScan` (vector_scans.hpp) is
// the fast path where the streams take a vector path: it moves the mail
// from the input's block straight into the output's, whole chunks at a
// time, in the pairs of modes the programs convert in.
#pragma once

#include "delimiter_run.hpp"
#include "stream_internal.hpp"
#include "vectors/fast_paths.hpp"

#if FAST_PATHS_X86 || FAST_PATHS_NEON
#include "vector_scans.hpp"
#endif

// The portable twin: each step a call to the stream's slow paths, which
// move a whole span with `memchr` and `write_span`.
template <AfterRun AFTER>
class PortableScan {
  public:
    PortableScan(MailboxStream& input, MailboxStream& output) : input_(input), output_(output) {}
    bool copy_to_run() { return move_until(input_, output_, CONTROL_A); }
    bool copy_writing_runs() { return copy_to_run(); }
    RunLength count_run() { return count_and_skip(input_, CONTROL_A); }
    int peek() { return peek_byte(input_); }
    void put_run(RunLength length) { write_run(output_, length); }
    void put(char8_t byte) { write_byte(output_, byte); }
    void end_run()
    {
        if (AFTER == AfterRun::line_ends_dropped)
            count_and_skip(input_, LF);
        else
            put(LF);
    }

  private:
    MailboxStream& input_;
    MailboxStream& output_;
};

#if FAST_PATHS_X86 || FAST_PATHS_NEON

// Runs a filter's states over the input to its end with the vector scan of
// `path`, compiled for the pair of modes of the run policy AFTER; false,
// and nothing done, where this processor family has no such path.
template <AfterRun AFTER, class States>
bool scan_by_vectors_on(FastPath path, MailboxStream& input, MailboxStream& output, States states)
{
    switch (path) {
#if FAST_PATHS_X86
    case FastPath::avx2: avx2::scan_by_vectors<AFTER>(input, output, states); return true;
    case FastPath::sse2: sse2::scan_by_vectors<AFTER>(input, output, states); return true;
#endif
#if FAST_PATHS_NEON
    case FastPath::neon: neon::scan_by_vectors<AFTER>(input, output, states); return true;
#endif
    default: return false;
    }
}

#endif

// Runs a filter's states over the input to its end, with the run policy
// AFTER: the vector scan where it applies (both streams take the same
// vector path, in the pair of modes it is compiled for, and the output is
// a file ready to write, not a character device, which is written out at
// every line end), else the portable one.
template <AfterRun AFTER, class States>
void scan_spans(MailboxStream& input, MailboxStream& output, States states)
{
#if FAST_PATHS_X86 || FAST_PATHS_NEON
    constexpr bool TEXT_IN = vector_scan_reads_text(AFTER);
    if (input.fast_path != FastPath::portable && output.fast_path == input.fast_path &&
        input.text == TEXT_IN && output.text != TEXT_IN && !output.line_buffered && ready_to_write(output) &&
        scan_by_vectors_on<AFTER>(input.fast_path, input, output, states))
        return;
#endif
    PortableScan<AFTER> scan(input, output);
    states(scan);
}
