// The filters' scans: one pass over each block that moves a mailbox from
// the input to the output with both streams' modes, and leaves the filter
// only the decisions between its spans.
//
// A filter is a state machine over spans (`ElmStates`, `WaffleStates`),
// written once as a template over a scan, which gives it these steps:
//   copy_text()         the text up to the next control-A, to the output:
//                       true at a control-A, false at the end;
//   copy_mail(after)    the same, and the scan may also move there the
//                       runs it meets and what follows each as `after`
//                       says, where that is what the filter would do: it
//                       is still true at a run the scan leaves to it;
//   count_run()         takes the control-A bytes there, gives how many;
//   peek()              the next byte, untaken, or END_OF_INPUT;
//   skip_line_ends()    takes the LFs there;
//   end_run(after)      what follows a run: the LFs taken, or an LF put;
//   put_run(length)     writes a run of `length` control-A bytes;
//   put(byte)           writes one byte with the output's mode.
// Text moves with the input's and the output's mode together: its CRs
// are dropped and a 0x1A ends the input in text reading, each LF is
// stored as CR LF in text writing.
//
// There are two scans.  `PortableScan`, the portable twin, takes each span
// from the stream's read window with `memchr` and hands it to
// `write_span`; every host and the DOS build run it.  `VectorScan` is the
// fast path, where the processor has AVX2 (checked at run time, like the
// text translation of text_mode.cpp): it finds what matters in 32 bytes
// with a few compares, stores the output straight into the output's
// block, and takes whole chunks of text, and of text and runs, in one go
// with bit operations.  The filter's state machine is compiled into it as
// a whole (`scan_by_vectors`), so that a decision between two spans costs
// no call: a short line between two runs costs a few instructions.
#pragma once

#include "delimiter_run.hpp"
#include "stream_internal.hpp"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define SPANS_BY_VECTORS 1
#include <immintrin.h>
#else
#define SPANS_BY_VECTORS 0
#endif

// The portable twin: each step a call to the stream's slow paths, which
// move a whole span with `memchr` and `write_span`.
class PortableScan {
  public:
    PortableScan(MailboxStream& input, MailboxStream& output) : input_(input), output_(output) {}
    bool copy_text() { return move_until(input_, output_, CONTROL_A); }
    bool copy_mail(AfterRun) { return copy_text(); }
    RunLength count_run() { return take_all(input_, CONTROL_A); }
    int peek() { return peek_byte(input_); }
    void skip_line_ends() { take_all(input_, LF); }
    void put_run(RunLength length) { write_run(output_, length); }
    void put(char8_t byte) { write_byte(output_, byte); }
    void end_run(AfterRun after)
    {
        if (after == AfterRun::line_ends_dropped)
            skip_line_ends();
        else
            put(LF);
    }

  private:
    MailboxStream& input_;
    MailboxStream& output_;
};

// Whether the scans take the vector fast path: where the processor has
// AVX2, unless a test asks for the portable twin to compare the two.
inline bool portable_scans_only = false;
bool vectors_available();

#if SPANS_BY_VECTORS

#define VECTOR_TARGET __attribute__((target("avx2,bmi,bmi2,popcnt")))

namespace span_vectors {

VECTOR_TARGET inline __m256i load(const char8_t* at)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
}
VECTOR_TARGET inline void store(char8_t* at, __m256i bytes)
{
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), bytes);
}
VECTOR_TARGET inline __m256i all(char8_t value) { return _mm256_set1_epi8(static_cast<char>(value)); }
// A bit for each of the 32 bytes that is the byte of `values`.
VECTOR_TARGET inline std::uint64_t where(__m256i bytes, __m256i values)
{
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, values)));
}
VECTOR_TARGET inline unsigned first(std::uint64_t bits) { return static_cast<unsigned>(_tzcnt_u64(bits)); }
VECTOR_TARGET inline unsigned count(std::uint64_t bits)
{
    return static_cast<unsigned>(_mm_popcnt_u64(bits));
}
// The bits of `bits` below bit `end`.
VECTOR_TARGET inline std::uint64_t below(std::uint64_t bits, unsigned end) { return _bzhi_u64(bits, end); }

}  // namespace span_vectors

// The vector scan over the input's block, for text reading into a binary
// output, binary reading into a text output, or binary to binary.
//
// The steps look at the input a chunk of 32 bytes at a time, with a bit
// for each of its bytes that is a control-A, an LF or a CR, and go from
// byte to byte that matters with a count of trailing zeros.  A chunk's
// text is stored with one 32-byte store, and each LF or CR in it then
// moves the bytes after it one place with one more load and store: the
// stores run past what counts, and later ones overwrite that.
//
// Between the steps, whole chunks go in one go.  Text alone, the most of
// any mailbox, goes four chunks at a time (`move_text_chunks`), their line
// ends moved without a branch on how many there are, since in ordinary
// text the processor cannot guess that.  With `copy_mail`, chunks with
// runs in them go in one go too (`move_mail`): their bytes are stored as
// they are, and bit operations over the chunk find the few that go or get
// a byte before them.  A block's worth of text that needs no translation
// is written to the file straight from the input's block, when nothing is
// pending in the output's (`try_straight`), which saves the copy.
//
// A chunk is read where it stands while READ_AHEAD bytes are left in the
// window, else from a copy in the scan's `tail`.  What the steps store
// goes straight into the output's block while it has CHUNK_ROOM bytes of
// room, else into the scan's `staging`, which the next chunk hands to
// `put_bytes` to store across the write-out: so the steps never look at
// the room, and the block is written out only when it is full.
template <bool TEXT_IN, bool TEXT_OUT>
class VectorScan {
    static_assert(!(TEXT_IN && TEXT_OUT), "text to text takes the portable scan");

  public:
    static constexpr unsigned CHUNK = 32;
    // What the steps over a chunk may read from its start: a load from any
    // of its bytes, or from the two after it.
    static constexpr std::size_t READ_AHEAD = 2 * CHUNK + 2;
    // What the steps over a chunk may store: its bytes, a CR for each LF,
    // a run of up to a chunk held from before, and an LF for each run that
    // ends in it; and a store reaches a chunk past where the steps end.
    static constexpr std::size_t CHUNK_ROOM = CHUNK + CHUNK + CHUNK + (CHUNK / 2 + 1) + CHUNK;
    static constexpr std::size_t TAIL_SIZE = READ_AHEAD;
    static constexpr std::size_t STAGING_SIZE = 2 * CHUNK_ROOM;

    // `tail` and `staging` are the scan's own, of TAIL_SIZE and
    // STAGING_SIZE bytes.  The output must be ready to write.
    VECTOR_TARGET VectorScan(MailboxStream& input, MailboxStream& output, char8_t* tail, char8_t* staging)
        : input_(input),
          output_(output),
          tail_(tail),
          staging_(staging),
          start_(input.read_pos),
          window_end_(input.load_end),
          bytes_(tail),
          out_(output.write_pos)
    {
        std::memset(tail_, 0, TAIL_SIZE);
        make_room();
    }

    // Gives the streams back their places.
    VECTOR_TARGET void finish()
    {
        const char8_t* place = start_ + at_;
        input_.read_pos = place;
        input_.load_end = window_end_;
        // What is left of a text load is untranslated, unless all of it was.
        if (!TEXT_IN)
            input_.read_end = window_end_;
        else if (input_.read_end < place)
            input_.read_end = place;
        hand_over(output_, {out_, out_safe_, staged_}, staging_);
        if (TEXT_OUT) output_.write_end = output_.write_pos;
    }

    VECTOR_TARGET bool copy_text()
    {
        for (;;) {
            unsigned end = at_ + span_vectors::first(stops_ >> at_);
            move_text(end);
            if (end != limit_) return true;
            to_next_chunk();
            move_mail(false, AfterRun::line_end_added);
            if (!load_chunk()) return false;
        }
    }

    VECTOR_TARGET bool copy_mail(AfterRun after)
    {
        // A line end added after a run would be translated again.
        const bool runs = !(TEXT_OUT && after == AfterRun::line_end_added);
        for (;;) {
            unsigned end = at_ + span_vectors::first(stops_ >> at_);
            move_text(end);
            if (end != limit_) return true;
            to_next_chunk();
            bool skipping = move_mail(runs, after);
            bool more = load_chunk();
            if (held_run_) return true;  // the filter takes the run from here
            if (!more) return false;
            if (skipping) skip_line_ends();
        }
    }

    VECTOR_TARGET void end_run(AfterRun after)
    {
        if (after == AfterRun::line_ends_dropped)
            skip_line_ends();
        else
            put(LF);
    }

    VECTOR_TARGET RunLength count_run()
    {
        RunLength length = held_run_;
        held_run_ = 0;
        for (;;) {
            std::uint64_t in_run = TEXT_IN ? ones_ | crs_ : ones_;
            unsigned end = at_ + span_vectors::first(~in_run >> at_);
            length += TEXT_IN ? span_vectors::count(span_vectors::below(ones_, end) >> at_) : end - at_;
            at_ = end;
            if (at_ != limit_ || !next_chunk()) return length;
        }
    }

    VECTOR_TARGET int peek()
    {
        for (;;) {
            if (TEXT_IN) at_ += span_vectors::first(~crs_ >> at_);
            if (at_ != limit_) return bytes_[at_];
            if (!next_chunk()) return END_OF_INPUT;
        }
    }

    VECTOR_TARGET void skip_line_ends()
    {
        for (;;) {
            std::uint64_t skipped = TEXT_IN ? lfs_ | crs_ : lfs_;
            at_ += span_vectors::first(~skipped >> at_);
            if (at_ != limit_ || !next_chunk()) return;
        }
    }

    VECTOR_TARGET void put_run(RunLength length)
    {
        if (length > CHUNK) return put_long_run(length);
        span_vectors::store(out_, span_vectors::all(CONTROL_A));
        out_ += length;
    }

    VECTOR_TARGET void put(char8_t byte)
    {
        if (TEXT_OUT && byte == LF) *out_++ = CR;
        *out_++ = byte;
    }

  private:
    // The bytes that matter, in each of 32 places.
    struct Bytes {
        VECTOR_TARGET Bytes()
            : ones(span_vectors::all(CONTROL_A)),
              lfs(span_vectors::all(LF)),
              crs(span_vectors::all(CR)),
              ends(span_vectors::all(CTRL_Z))
        {
        }
        __m256i ones, lfs, crs, ends;
    };

    // Stores the text of the chunk from `at_` to `end`, which holds no
    // control-A, and moves `at_` there.
    VECTOR_TARGET void move_text(unsigned end)
    {
        const char8_t* from = bytes_ + at_;
        std::size_t count = end - at_;
        span_vectors::store(out_, span_vectors::load(from));
        // Each LF becomes CR LF: the bytes from it on go one further; each
        // CR goes: the bytes after it come one nearer.
        if (TEXT_OUT) count += add_crs(out_, from, span_vectors::below(lfs_, end) >> at_, end - at_);
        if (TEXT_IN) count -= drop_crs(out_, from, span_vectors::below(crs_, end) >> at_, end - at_);
        at_ = end;
        out_ += count;
    }

    // To the chunk after this one, at a chunk of text's end, and past what
    // can go straight from the input's block.
    VECTOR_TARGET void to_next_chunk()
    {
        start_ += limit_;
        at_ = limit_ = 0;
        while ((start_ != window_end_ || next_window()) && try_straight()) {
        }
    }

    VECTOR_TARGET bool next_chunk()
    {
        start_ += limit_;
        at_ = limit_ = 0;
        return load_chunk();
    }

    // Finds what matters in the chunk at `start_`, loading the next block
    // when the window is done; false at the end of the input.
    VECTOR_TARGET bool load_chunk()
    {
        if (out_ > out_safe_) make_room();
        if (start_ == window_end_ && !next_window()) return no_chunk();
        auto left = static_cast<std::size_t>(window_end_ - start_);
        bytes_ = start_;
        if (left < READ_AHEAD) {
            std::memset(tail_, 0, TAIL_SIZE);
            std::memcpy(tail_, start_, left);
            bytes_ = tail_;
        }
        limit_ = left < CHUNK ? static_cast<unsigned>(left) : CHUNK;
        const Bytes bytes_of;
        __m256i bytes = span_vectors::load(bytes_);
        std::uint64_t valid = span_vectors::below(~std::uint64_t{0}, limit_);
        if (TEXT_IN) {
            // The text ends before a 0x1A, and nothing after it is read.
            if (std::uint64_t ends = span_vectors::where(bytes, bytes_of.ends) & valid) {
                limit_ = span_vectors::first(ends);
                valid = span_vectors::below(valid, limit_);
                window_end_ = start_ + limit_;
                input_.at_end = true;
            }
            crs_ = span_vectors::where(bytes, bytes_of.crs) & valid;
        }
        ones_ = span_vectors::where(bytes, bytes_of.ones) & valid;
        lfs_ = span_vectors::where(bytes, bytes_of.lfs) & valid;
        stops_ = ones_ | std::uint64_t{1} << limit_;
        return true;
    }

    VECTOR_TARGET bool no_chunk()
    {
        ones_ = lfs_ = crs_ = 0;
        stops_ = 1;
        return false;
    }

    bool next_window()
    {
        if (!load_block(input_)) return false;
        start_ = input_.read_pos;
        window_end_ = input_.load_end;
        return true;
    }

    // Whole chunks from `start_`, each in one go, while the window and the
    // output have room for them: their text with the modes' translation,
    // and with `runs` the delimiter runs in them and what follows each, as
    // `after` says.  It starts in the text and stops at a chunk's start:
    // in the text, in a run (its length so far in `held_run_`), or among
    // the line ends after one, and then it gives true.
    //
    // A chunk with runs: its bytes are stored as they are, and then the
    // few that go or get a byte before them, found with bit operations over
    // the chunk's bits, are moved as in `move_text`.  A run that ends in
    // the chunk is written as its own bytes; one that the chunk ends in is
    // held, and written with its length in the chunk where it ends.
    VECTOR_TARGET bool move_mail(bool runs, AfterRun after)
    {
        if (window_end_ - start_ < static_cast<std::ptrdiff_t>(READ_AHEAD)) return false;
        const char8_t* last = window_end_ - READ_AHEAD;
        const Bytes bytes_of;
        RunLength run = 0;
        std::uint64_t skipping = 0;
        for (;;) {
            move_text_chunks(last);
            if (!runs) break;
            // Chunks with runs in them, or in a run or the line ends after
            // it, from the one that stopped the text.
            // A held run longer than a chunk is the filter's to write.
            while (start_ <= last && out_ <= out_safe_ && run <= CHUNK) {
                __m256i bytes = span_vectors::load(start_);
                std::uint64_t ones = span_vectors::where(bytes, bytes_of.ones);
                std::uint64_t lfs = span_vectors::where(bytes, bytes_of.lfs);
                std::uint64_t crs = TEXT_IN ? span_vectors::where(bytes, bytes_of.crs) : 0;
                if (TEXT_IN && span_vectors::where(bytes, bytes_of.ends)) break;
                if (!(ones | run | skipping)) break;
                constexpr std::uint64_t ALL = 0xFFFF'FFFF;
                std::uint64_t text = ALL & ~ones & ~crs;
                if (!text) {
                    // The run goes on through the chunk, or CRs alone.
                    run += span_vectors::count(ones);
                    if (ones) skipping = 0;
                    start_ += CHUNK;
                    continue;
                }
                // The bytes that end a run: text, and the last other byte
                // before it, CRs not counting, a control-A.
                std::uint64_t after_one = ones << 1 | (run != 0);
                if (TEXT_IN) after_one = (after_one & ~crs) | ((crs + (after_one & crs)) & ~crs);
                std::uint64_t run_ends = after_one & text;
                // A run held from before ends in this chunk; the one it ends
                // in, after its last text, is held.
                if (run) {
                    span_vectors::store(out_, bytes_of.ones);
                    out_ += run;
                }
                auto kept = static_cast<unsigned>(std::bit_width(text));
                run = span_vectors::count(ones >> kept);
                std::uint64_t goes = crs, comes = 0;
                if (after == AfterRun::line_ends_dropped) {
                    // The LFs after a run, up to the next other byte, go: an
                    // addition carries through each row of them that a run
                    // starts, or that the last chunk left.
                    std::uint64_t skipped = lfs | crs;
                    std::uint64_t carried = skipped + ((run_ends | skipping) & skipped);
                    goes |= skipped & ~carried;
                    skipping = carried >> CHUNK;
                    if (TEXT_OUT) comes = lfs & ~goes;
                } else {
                    comes = run_ends;
                }
                span_vectors::store(out_, bytes);
                out_ = move_bytes(out_, start_, kept, span_vectors::below(goes, kept),
                                  span_vectors::below(comes, kept));
                start_ += CHUNK;
            }
            // Back to the text alone, unless the window, the room or the
            // input ended the runs.
            if (start_ > last || out_ > out_safe_ || run || skipping) break;
            if (TEXT_IN && span_vectors::where(span_vectors::load(start_), bytes_of.ends)) break;
        }
        held_run_ = run;
        return skipping;
    }

    // Whole chunks of text from `start_`, with no control-A or 0x1A, while
    // the window and the output have room for them, four at a time.  Their
    // line ends move without a branch on how many there are, since in
    // ordinary text the processor cannot guess that; four chunks in a row
    // with nothing to move are a long line, whose chunks then go in a loop
    // of their own, where it can.
    VECTOR_TARGET void move_text_chunks(const char8_t* last)
    {
        const Bytes bytes_of;
        const char8_t* from = start_;
        char8_t* to = out_;
        constexpr std::ptrdiff_t AHEAD = 3 * std::ptrdiff_t{CHUNK}, ROOM_AHEAD = 2 * AHEAD;
        while (last - from >= AHEAD && out_safe_ - to >= ROOM_AHEAD) {
            std::ptrdiff_t apart = to - from;
            if (!move_chunk(bytes_of, from, to) || !move_chunk(bytes_of, from, to) ||
                !move_chunk(bytes_of, from, to) || !move_chunk(bytes_of, from, to))
                break;
            if (to - from != apart) continue;
            for (; from <= last && to <= out_safe_; from += CHUNK, to += CHUNK) {
                __m256i bytes = span_vectors::load(from);
                __m256i any =
                    _mm256_or_si256(_mm256_cmpeq_epi8(bytes, bytes_of.ones),
                                    _mm256_cmpeq_epi8(bytes, TEXT_OUT ? bytes_of.lfs : bytes_of.crs));
                if (TEXT_IN) any = _mm256_or_si256(any, _mm256_cmpeq_epi8(bytes, bytes_of.ends));
                if (!_mm256_testz_si256(any, any)) break;
                span_vectors::store(to, bytes);
            }
        }
        while (from <= last && to <= out_safe_ && move_chunk(bytes_of, from, to)) {
        }
        start_ = from;
        out_ = to;
    }

    // One chunk of text from `from` to `to`, each moved past it; false,
    // with nothing moved, at a chunk with a control-A or a 0x1A.
    VECTOR_TARGET static bool move_chunk(const Bytes& bytes_of, const char8_t*& from, char8_t*& to)
    {
        __m256i bytes = span_vectors::load(from);
        __m256i stops = _mm256_cmpeq_epi8(bytes, bytes_of.ones);
        if (TEXT_IN) stops = _mm256_or_si256(stops, _mm256_cmpeq_epi8(bytes, bytes_of.ends));
        if (!_mm256_testz_si256(stops, stops)) return false;
        span_vectors::store(to, bytes);
        if (TEXT_OUT) to += add_crs(to, from, span_vectors::where(bytes, bytes_of.lfs), CHUNK);
        if (TEXT_IN) to -= drop_crs(to, from, span_vectors::where(bytes, bytes_of.crs), CHUNK);
        from += CHUNK;
        to += CHUNK;
        return true;
    }

    // The `count` bytes of text at `from`, stored at `to` already, with a
    // CR before each LF of `lfs`: gives how many bytes came.  The first two
    // are moved without a branch, most chunks having one or none, so that
    // the processor need not guess how many: where there are fewer, the
    // moves fall past the end of the text, and the stores of what follows
    // overwrite them.
    VECTOR_TARGET static std::size_t add_crs(char8_t* to, const char8_t* from, std::uint64_t lfs,
                                             unsigned count)
    {
        const std::uint64_t past = std::uint64_t{1} << count;
        std::uint64_t second = lfs & (lfs - 1);
        std::size_t at = span_vectors::first(lfs | past);
        to[at] = CR;
        span_vectors::store(to + at + 1, span_vectors::load(from + at));
        at = span_vectors::first(second | past);
        to[at + 1] = CR;
        span_vectors::store(to + at + 2, span_vectors::load(from + at));
        std::size_t added = 2;
        for (std::uint64_t more = second & (second - 1); more; more &= more - 1, ++added) {
            at = span_vectors::first(more);
            to[at + added] = CR;
            span_vectors::store(to + at + added + 1, span_vectors::load(from + at));
        }
        return span_vectors::count(lfs);
    }

    // The same without the CRs of `crs`: gives how many went.
    VECTOR_TARGET static std::size_t drop_crs(char8_t* to, const char8_t* from, std::uint64_t crs,
                                              unsigned count)
    {
        const std::uint64_t past = std::uint64_t{1} << count;
        std::uint64_t second = crs & (crs - 1);
        std::size_t at = span_vectors::first(crs | past);
        span_vectors::store(to + at, span_vectors::load(from + at + 1));
        at = span_vectors::first(second | past << 1);
        span_vectors::store(to + at - 1, span_vectors::load(from + at + 1));
        std::size_t dropped = 2;
        for (std::uint64_t more = second & (second - 1); more; more &= more - 1, ++dropped) {
            at = span_vectors::first(more);
            span_vectors::store(to + at - dropped, span_vectors::load(from + at + 1));
        }
        return span_vectors::count(crs);
    }

    // The same where the bytes of `goes` go and a byte comes before each of
    // `comes` (a CR before an LF in text writing, an LF after a run in the
    // Elm form): gives where the stored bytes end, for `count` of them
    // before.
    VECTOR_TARGET static char8_t* move_bytes(char8_t* to, const char8_t* from, std::size_t count,
                                             std::uint64_t goes, std::uint64_t comes)
    {
        constexpr char8_t COMING = TEXT_OUT ? CR : LF;
        for (std::uint64_t places = goes | comes; places; places &= places - 1) {
            std::size_t at = span_vectors::first(places);
            if (comes >> at & 1) {
                to[at] = COMING;
                span_vectors::store(to + at + 1, span_vectors::load(from + at));
                ++to;
            } else {
                span_vectors::store(to + at, span_vectors::load(from + at + 1));
                --to;
            }
        }
        return to + count;
    }

    // When nothing is pending in the output's block and the window holds
    // the block's room in text that needs no translation, writes it to the
    // file from the input's block, which saves the copy; true when it did.
    VECTOR_TARGET bool try_straight()
    {
        constexpr std::size_t WORTH_IT = 4096;
        auto room = static_cast<std::size_t>(output_.block + output_.capacity - out_);
        if (out_ != output_.write_start || room < WORTH_IT || output_.failed ||
            static_cast<std::size_t>(window_end_ - start_) < room)
            return false;
        const Bytes bytes_of;
        std::uint64_t found = 0;
        for (std::size_t at = 0; at < room && !found; at += CHUNK) {
            __m256i bytes = span_vectors::load(start_ + (at + CHUNK <= room ? at : room - CHUNK));
            found = span_vectors::where(bytes, bytes_of.ones);
            if (TEXT_IN)
                found |= span_vectors::where(bytes, bytes_of.crs) | span_vectors::where(bytes, bytes_of.ends);
            if (TEXT_OUT) found |= span_vectors::where(bytes, bytes_of.lfs);
        }
        if (found) return false;
        write_straight(output_, start_, room);
        start_ += room;
        out_ = output_.write_pos;
        make_room();
        return true;
    }

    // A run longer than a chunk, a chunk at a time.
    VECTOR_TARGET void put_long_run(RunLength length)
    {
        for (; length > CHUNK; length -= CHUNK) {
            put_run(CHUNK);
            if (out_ > out_safe_) make_room();
        }
        put_run(length);
        if (out_ > out_safe_) make_room();
    }

    // Where the steps store: `out` in the output's block, or in the
    // staging when `staged`; `safe` is the last place from which a chunk's
    // steps still fit.
    struct Place {
        char8_t* out;
        char8_t* safe;
        bool staged;
    };

    VECTOR_TARGET void make_room()
    {
        Place place = rearranged(output_, {out_, out_safe_, staged_}, staging_);
        out_ = place.out;
        out_safe_ = place.safe;
        staged_ = place.staged;
    }

    // Hands what is staged to the output, then points the steps at the
    // block when it has a chunk's room left, else at the staging, which
    // the next chunk hands over.  Out of line and away from the scan
    // itself, so that the scan's state stays in registers.
    [[gnu::noinline]] static Place rearranged(MailboxStream& output, Place place, char8_t* staging)
    {
        hand_over(output, place, staging);
        char8_t* block_end = output.block + output.capacity;
        char8_t* out = output.write_pos;
        if (block_end - out >= static_cast<std::ptrdiff_t>(CHUNK_ROOM))
            return {out, block_end - CHUNK_ROOM, false};
        return {staging, staging, true};
    }

    // The output's place back to the stream; what is staged goes through
    // `put_bytes`.
    static void hand_over(MailboxStream& output, Place place, const char8_t* staging)
    {
        if (place.staged)
            put_bytes(output, staging, static_cast<std::size_t>(place.out - staging));
        else
            output.write_pos = place.out;
    }

    MailboxStream& input_;
    MailboxStream& output_;
    char8_t* tail_;
    char8_t* staging_;

    // The chunk: `limit_` bytes of input from `start_` in the window
    // (fewer than 32 at the end of the window or before a 0x1A), read from
    // `bytes_`, which is `start_` or `tail_`; the scan is at `at_`.
    const char8_t* start_;
    const char8_t* window_end_;
    const char8_t* bytes_;
    unsigned at_ = 0;
    unsigned limit_ = 0;
    // Bit i of each: byte i of the chunk is a control-A, an LF or a CR;
    // `stops_` has the control-A bytes and bit `limit_`.
    std::uint64_t ones_ = 0;
    std::uint64_t lfs_ = 0;
    std::uint64_t crs_ = 0;
    std::uint64_t stops_ = 1;
    // A run that `move_mail` stopped in, for `count_run`.
    RunLength held_run_ = 0;

    // Where the steps store, and the last place from which a chunk's steps
    // still fit.
    char8_t* out_;
    char8_t* out_safe_ = nullptr;
    bool staged_ = false;
};

// A filter's states over the vector scan, compiled as one function with the
// scan's steps inlined into it.
template <bool TEXT_IN, bool TEXT_OUT, class States>
[[gnu::flatten]] VECTOR_TARGET void scan_by_vectors(MailboxStream& input, MailboxStream& output,
                                                    States states)
{
    using Scan = VectorScan<TEXT_IN, TEXT_OUT>;
    alignas(32) char8_t tail[Scan::TAIL_SIZE];
    alignas(32) char8_t staging[Scan::STAGING_SIZE];
    Scan scan(input, output, tail, staging);
    states(scan);
    scan.finish();
}

#endif

// Runs a filter's states over the input to its end, with the fast path
// where it applies: the processor has the vectors, the output is a file
// (a character device writes out at every line end) ready to write, and
// the modes are not text to text.
template <class States>
void scan_spans(MailboxStream& input, MailboxStream& output, States states)
{
#if SPANS_BY_VECTORS
    if (vectors_available() && !output.line_buffered && !(input.text && output.text) &&
        ready_to_write(output)) {
        if (input.text)
            scan_by_vectors<true, false>(input, output, states);
        else if (output.text)
            scan_by_vectors<false, true>(input, output, states);
        else
            scan_by_vectors<false, false>(input, output, states);
        return;
    }
#endif
    PortableScan scan(input, output);
    states(scan);
}
