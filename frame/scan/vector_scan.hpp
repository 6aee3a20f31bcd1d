// The vector scan: the filters' steps (steps.hpp) over the input's block
// 32 bytes at a time, storing straight into the output's block, for text
// reading into a binary output, binary reading into a text output, or
// binary into binary.
//
// The steps go from byte to byte that matters in a chunk (chunk.hpp) with
// a count of trailing zeros over its bits, and move the text between with
// the chunk-level DOS text rule (text_by_vectors.inl).  Between the steps,
// whole chunks go in one go:
//   - text alone, the most of any mailbox, four chunks at a time
//     (`move_text_chunks`);
//   - with `copy_writing_runs`, chunks with runs in them too (`move_mail`), where
//     the scan carries out the filter's run policy itself: bit operations
//     over the chunk find the few bytes that go or get a byte before them;
//   - a block's worth of text that needs no translation is written to the
//     file straight from the input's block, when nothing is pending in the
//     output's (`try_straight`), which saves the copy.
// The filter's states are compiled into the scan as a whole
// (`scan_by_vectors`), so that a decision between two spans costs no
// call: a short line between two runs costs a few instructions.
//
// The margins are derived below from what the steps read and store: the
// chunk's READ_AHEAD, and the output's CHUNK_ROOM (output_room.hpp).
#pragma once

#include "chunk.hpp"
#include "delimiter_run.hpp"
#include "output_room.hpp"
#include "vectors/vectors.hpp"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>

namespace scan_margins {

// The most bytes the steps over one chunk of `chunk` bytes may store
// beyond where they start, not counting what a store reaches past its
// end, between two looks at the room:
//   - a run held from the chunks before and written in this one, of up to
//     a chunk (a longer one is written a chunk at a time, with a look at
//     the room after each);
//   - the chunk's own bytes, t of text and r of runs (t + r = chunk; a
//     CR of text reading is neither, and stores nothing): each byte of a
//     run, each byte of text, with a CR before it where it is an LF and
//     the output is text; where the line ends after a run go, a run held
//     from before is written only at a byte of text that is not an LF, so
//     one byte of text at least has no CR then;
//   - where a line end comes after each run, one for each run that ends in
//     the chunk, with its CR where the output is text: a run ends at a
//     byte of text, and only the first can begin before the chunk, so
//     there are at most min(t, r + 1).
constexpr std::size_t most_stored_for_a_chunk(unsigned chunk, bool text_out, AfterRun after)
{
    const std::size_t per_line_end = text_out ? 2 : 1;
    std::size_t most = 0;
    for (unsigned t = 0; t <= chunk; ++t) {
        const unsigned r = chunk - t;
        std::size_t text = t;
        if (text_out) text += after == AfterRun::line_ends_dropped && t > 0 ? t - 1 : t;
        std::size_t line_ends = after == AfterRun::line_end_added ? std::min(t, r + 1) * per_line_end : 0;
        most = std::max(most, text + r + line_ends);
    }
    return chunk + most;
}

}  // namespace scan_margins

template <bool TEXT_IN, bool TEXT_OUT, AfterRun AFTER>
class VectorScan {
    static_assert(!(TEXT_IN && TEXT_OUT), "text to text takes the portable scan");
    using Bytes = avx2::Bytes;

  public:
    static constexpr unsigned CHUNK = Bytes::WIDTH;
    // The runs go in bulk but where a line end added after a run goes into
    // a text output: that line end takes its CR, which the steps do a run
    // at a time.
    static constexpr bool BULK_RUNS = !(TEXT_OUT && AFTER == AfterRun::line_end_added);

    // How far past the end of a chunk's text its steps may read: the
    // chunk's own load from any place in it, up to its end (a chunk's
    // width past that), and what the text rule reads past its text.
    static constexpr std::size_t READS_PAST =
        std::max({std::size_t{Bytes::WIDTH}, TEXT_IN ? avx2::DROPPING_READS_PAST : 0,
                  TEXT_OUT ? avx2::ADDING_READS_PAST : 0, BULK_RUNS ? avx2::MOVING_READS_PAST : 0});
    static constexpr std::size_t READ_AHEAD = CHUNK + READS_PAST;

    // How far past the end of what they store the steps' stores may
    // reach: a chunk stored at the place where its text begins, which may
    // hold none, and what the text rule stores past its text.
    static constexpr std::size_t STORES_PAST =
        std::max({std::size_t{Bytes::WIDTH}, TEXT_IN ? avx2::DROPPING_STORES_PAST : 0,
                  TEXT_OUT ? avx2::ADDING_STORES_PAST : 0, BULK_RUNS ? avx2::MOVING_STORES_PAST : 0});
    static constexpr std::size_t CHUNK_ROOM =
        scan_margins::most_stored_for_a_chunk(CHUNK, TEXT_OUT, AFTER) + STORES_PAST;

    using Room = OutputRoom<CHUNK_ROOM>;
    static constexpr std::size_t STAGING_SIZE = Room::STAGING_SIZE;

    // `tail` and `staging` are the scan's own, of READ_AHEAD and
    // STAGING_SIZE bytes.  The output must be ready to write.
    SCAN_TARGET VectorScan(MailboxStream& input, MailboxStream& output, char8_t* tail, char8_t* staging)
        : output_(output), staging_(staging), chunk_(input, tail), room_(Room::from_block(output, staging))
    {
    }

    // Gives the streams back their windows.
    SCAN_TARGET void finish()
    {
        chunk_.give_back();
        Room::hand_over(output_, room_, staging_);
    }

    SCAN_TARGET bool copy_to_run() { return copy<false>(); }
    SCAN_TARGET bool copy_writing_runs() { return copy<BULK_RUNS>(); }

    SCAN_TARGET void end_run()
    {
        if (AFTER == AfterRun::line_ends_dropped)
            skip_line_ends();
        else
            put(LF);
    }

    SCAN_TARGET RunLength count_run()
    {
        RunLength length = held_run_;
        held_run_ = 0;
        for (;;) {
            // In text reading the CRs in a run are dropped, and the run
            // goes on after them.
            std::uint64_t in_run = TEXT_IN ? chunk_.control_as | chunk_.crs : chunk_.control_as;
            unsigned end = chunk_.at + Bytes::first(~in_run >> chunk_.at);
            length +=
                TEXT_IN ? Bytes::count(Bytes::below(chunk_.control_as, end) >> chunk_.at) : end - chunk_.at;
            chunk_.at = end;
            if (chunk_.at != chunk_.limit || !next_chunk()) return length;
        }
    }

    SCAN_TARGET int peek()
    {
        for (;;) {
            if (TEXT_IN) chunk_.at += Bytes::first(~chunk_.crs >> chunk_.at);
            if (chunk_.at != chunk_.limit) return chunk_.bytes()[chunk_.at];
            if (!next_chunk()) return END_OF_INPUT;
        }
    }

    SCAN_TARGET void put_run(RunLength length)
    {
        if (length > CHUNK) return put_long_run(length);
        avx2::store_within(room_.out, Bytes::all(CONTROL_A), reach());
        room_.out += length;
    }

    SCAN_TARGET void put(char8_t byte)
    {
        if (TEXT_OUT && byte == LF) avx2::put_within(room_.out++, CR, reach());
        avx2::put_within(room_.out++, byte, reach());
    }

  private:
    // The bytes that matter, in each of a chunk's places.
    struct Values {
        SCAN_TARGET Values()
            : control_a(Bytes::all(CONTROL_A)),
              lf(Bytes::all(LF)),
              cr(Bytes::all(CR)),
              ctrl_z(Bytes::all(CTRL_Z))
        {
        }
        Bytes::Vector control_a, lf, cr, ctrl_z;
    };

    // What the steps over the chunk may read and store.
    Reach reach() const { return {chunk_.read_end(), room_.end()}; }
    // The same for whole chunks read where they stand in the window.
    Reach reach_in_window() const { return {chunk_.loaded_end(), room_.end()}; }

    // The text up to the next control-A, and with RUNS the runs that the
    // chunks in bulk hold, as `copy_writing_runs` says.
    template <bool RUNS>
    SCAN_TARGET bool copy()
    {
        for (;;) {
            unsigned end = chunk_.at + Bytes::first(chunk_.stops >> chunk_.at);
            move_text(end);
            if (end != chunk_.limit) return true;
            to_next_chunk();
            bool skipping = move_mail<RUNS>();
            bool more = load_chunk();
            if (RUNS && held_run_) return true;  // the states take the run from here
            if (!more) return false;
            if (RUNS && skipping) skip_line_ends();
        }
    }

    // Stores the text of the chunk from its place to `end`, which holds no
    // control-A, with the modes' translation, and moves the place there.
    SCAN_TARGET void move_text(unsigned end)
    {
        const char8_t* from = chunk_.bytes() + chunk_.at;
        const unsigned count = end - chunk_.at;
        const Bytes::Vector bytes = avx2::load_within(from, reach());
        if (TEXT_OUT)
            room_.out += avx2::copy_adding_crs(room_.out, from, bytes,
                                               Bytes::below(chunk_.lfs, end) >> chunk_.at, count, reach());
        else if (TEXT_IN)
            room_.out += avx2::copy_dropping_crs(room_.out, from, bytes,
                                                 Bytes::below(chunk_.crs, end) >> chunk_.at, count, reach());
        else {
            avx2::store_within(room_.out, bytes, reach());
            room_.out += count;
        }
        chunk_.at = end;
    }

    SCAN_TARGET void skip_line_ends()
    {
        for (;;) {
            std::uint64_t skipped = TEXT_IN ? chunk_.lfs | chunk_.crs : chunk_.lfs;
            chunk_.at += Bytes::first(~skipped >> chunk_.at);
            if (chunk_.at != chunk_.limit || !next_chunk()) return;
        }
    }

    // To the chunk after this one, at a chunk of text's end, and past what
    // can go straight from the input's block.
    SCAN_TARGET void to_next_chunk()
    {
        chunk_.pass();
        while ((chunk_.start() != chunk_.window_end() || chunk_.next_window()) && try_straight()) {
        }
    }

    SCAN_TARGET bool next_chunk()
    {
        chunk_.pass();
        return load_chunk();
    }

    // The next chunk, after making room for its steps.
    SCAN_TARGET bool load_chunk()
    {
        if (room_.out > room_.safe) make_room();
        return chunk_.load();
    }

    void make_room() { room_ = Room::rearranged(output_, room_, staging_); }

    // Whole chunks from the chunk's start, each in one go, while the
    // window and the room hold them: their text with the modes'
    // translation, and with RUNS the delimiter runs in them and what
    // follows each, as the run policy says.  It stops at a chunk's start,
    // with a run it stopped in held (`held_run_`); true when it stopped
    // among the line ends after a run, which the next chunk goes on
    // skipping.
    //
    // A chunk with runs: its bytes are stored as they are, and then the
    // few that go or get a byte before them are moved as the text rule
    // moves them (`copy_moving`).  A run that ends in the chunk is stored
    // as its own bytes; one that the chunk ends in is held, and written
    // with its length in the chunk where it ends.
    template <bool RUNS>
    SCAN_TARGET bool move_mail()
    {
        const char8_t* start = chunk_.start();
        if (chunk_.window_end() - start < static_cast<std::ptrdiff_t>(READ_AHEAD)) return false;
        const char8_t* const last = chunk_.window_end() - READ_AHEAD;
        const Values values;
        RunLength run = 0;
        std::uint64_t skipping = 0;
        for (;;) {
            start = move_text_chunks(start, last);
            if (!RUNS) break;
            // Chunks with runs in them, or in a run or the line ends after
            // it, from the one that stopped the text.  A held run longer
            // than a chunk is the states' to write.
            while (start <= last && room_.out <= room_.safe && run <= CHUNK) {
                const Bytes::Vector bytes = avx2::load_within(start, reach_in_window());
                const std::uint64_t control_as = Bytes::where(bytes, values.control_a);
                const std::uint64_t lfs = Bytes::where(bytes, values.lf);
                const std::uint64_t crs = TEXT_IN ? Bytes::where(bytes, values.cr) : 0;
                if (TEXT_IN && Bytes::where(bytes, values.ctrl_z)) break;
                if (!(control_as | run | skipping)) break;
                constexpr std::uint64_t ALL = 0xFFFF'FFFF;
                const std::uint64_t text = ALL & ~control_as & ~crs;
                if (!text) {
                    // The run goes on through the chunk, or CRs alone.
                    run += Bytes::count(control_as);
                    if (control_as) skipping = 0;
                    start += CHUNK;
                    continue;
                }
                // The bytes that end a run: each byte of text whose last
                // byte before it, CRs not counting, is a control-A.  A bit
                // moved up from each control-A lands on the byte after it,
                // and on bit 0 for a run held from the chunk before:
                //     bytes      41 01 01 0D 0D 42 0D 01 43
                //     control-As 0  1  1  0  0  0  0  1  0    (bit 0 first)
                //     after one  0  0  1  1  0  0  0  0  1
                // In text reading a bit that lands on a CR goes on to the
                // first byte after the row of CRs: added to the CR bits, it
                // carries through the row and lands past it.
                //     crs        0  0  0  1  1  0  1  0  0
                //     carried    0  0  0  0  0  1  0  0  0    (one on 42)
                //     run ends   0  0  0  0  0  1  0  0  1    42 and 43
                std::uint64_t after_control_a = control_as << 1 | (run != 0);
                if (TEXT_IN)
                    after_control_a = (after_control_a & ~crs) | ((crs + (after_control_a & crs)) & ~crs);
                const std::uint64_t run_ends = after_control_a & text;
                // A run held from before ends in this chunk; the one it
                // ends in, after its last byte of text, is held.
                if (run) {
                    avx2::store_within(room_.out, values.control_a, reach_in_window());
                    room_.out += run;
                }
                const auto kept = static_cast<unsigned>(std::bit_width(text));
                run = Bytes::count(control_as >> kept);
                std::uint64_t dropped = crs;
                std::uint64_t preceded = 0;
                if (AFTER == AfterRun::line_ends_dropped) {
                    // The LFs after a run, up to the next other byte, go
                    // (and the CRs among them in text reading).  The bit of
                    // each run's end, added to the bits of the LFs, carries
                    // through the row of LFs that begins there and clears
                    // it; so does a row that the chunk before left open
                    // (`skipping`, at bit 0).  The bits cleared are the
                    // LFs that go, and a carry out of the chunk's top bit
                    // leaves the row open for the next chunk:
                    //     bytes      01 0A 0A 41 0A 01 0A
                    //     skipped    0  1  1  0  1  0  1      LFs (bit 0 first)
                    //     run ends   0  1  0  0  0  0  1
                    //     carried    0  0  0  1  1  0  0  +1 carry out of bit 6
                    //     go         0  1  1  0  0  0  1      the 0A at 4 stays
                    const std::uint64_t skipped = lfs | crs;
                    const std::uint64_t carried = skipped + ((run_ends | skipping) & skipped);
                    dropped |= skipped & ~carried;
                    skipping = carried >> CHUNK;
                    if (TEXT_OUT) preceded = lfs & ~dropped;
                } else {
                    preceded = run_ends;
                }
                room_.out =
                    avx2::copy_moving(room_.out, start, bytes, kept, Bytes::below(dropped, kept),
                                      Bytes::below(preceded, kept), TEXT_OUT ? CR : LF, reach_in_window());
                start += CHUNK;
            }
            // Back to the text alone, unless the window, the room or the
            // input ended the runs.
            if (start > last || room_.out > room_.safe || run || skipping) break;
            if (TEXT_IN && Bytes::where(avx2::load_within(start, reach_in_window()), values.ctrl_z)) break;
        }
        chunk_.resume_at(start);
        held_run_ = run;
        return skipping;
    }

    // Whole chunks of text from `from`, with no control-A or 0x1A, while
    // the window and the room hold them, four at a time; gives where they
    // end.  Their line ends move without a branch on how many there are,
    // since in ordinary text the processor cannot guess that; four chunks
    // in a row with nothing to move are a long line, whose chunks then go
    // in a loop of their own, where it can.
    SCAN_TARGET const char8_t* move_text_chunks(const char8_t* from, const char8_t* last)
    {
        constexpr unsigned AT_ONCE = 4;
        constexpr std::ptrdiff_t AHEAD = (AT_ONCE - 1) * std::ptrdiff_t{CHUNK};
        constexpr std::ptrdiff_t STORES = AT_ONCE * std::ptrdiff_t{CHUNK} * (TEXT_OUT ? 2 : 1) + STORES_PAST;
        const Values values;
        char8_t* to = room_.out;
        while (last - from >= AHEAD && room_.end() - to >= STORES) {
            std::ptrdiff_t apart = to - from;
            if (!move_chunk(values, from, to) || !move_chunk(values, from, to) ||
                !move_chunk(values, from, to) || !move_chunk(values, from, to))
                break;
            if (to - from != apart) continue;
            for (; from <= last && to <= room_.safe; from += CHUNK, to += CHUNK) {
                const Bytes::Vector bytes = avx2::load_within(from, reach_in_window());
                Bytes::Vector any = Bytes::either(Bytes::equal(bytes, values.control_a),
                                                  Bytes::equal(bytes, TEXT_OUT ? values.lf : values.cr));
                if (TEXT_IN) any = Bytes::either(any, Bytes::equal(bytes, values.ctrl_z));
                if (!Bytes::none(any)) break;
                avx2::store_within(to, bytes, reach_in_window());
            }
        }
        while (from <= last && to <= room_.safe && move_chunk(values, from, to)) {
        }
        room_.out = to;
        return from;
    }

    // One chunk of text from `from` to `to`, each moved past it; false,
    // with nothing moved, at a chunk with a control-A or a 0x1A.
    SCAN_TARGET bool move_chunk(const Values& values, const char8_t*& from, char8_t*& to)
    {
        const Reach reach = reach_in_window();
        const Bytes::Vector bytes = avx2::load_within(from, reach);
        Bytes::Vector stops = Bytes::equal(bytes, values.control_a);
        if (TEXT_IN) stops = Bytes::either(stops, Bytes::equal(bytes, values.ctrl_z));
        if (!Bytes::none(stops)) return false;
        if (TEXT_OUT)
            to += avx2::copy_adding_crs(to, from, bytes, Bytes::where(bytes, values.lf), CHUNK, reach);
        else if (TEXT_IN)
            to += avx2::copy_dropping_crs(to, from, bytes, Bytes::where(bytes, values.cr), CHUNK, reach);
        else {
            avx2::store_within(to, bytes, reach);
            to += CHUNK;
        }
        from += CHUNK;
        return true;
    }

    // When nothing is pending in the output's block and the window holds
    // the block's room in text that needs no translation, writes it to the
    // file from the input's block, which saves the copy; true when it did.
    SCAN_TARGET bool try_straight()
    {
        constexpr std::size_t WORTH_IT = 4096;
        const std::size_t room = straight_room(output_, room_.out);
        const char8_t* start = chunk_.start();
        if (room < WORTH_IT || static_cast<std::size_t>(chunk_.window_end() - start) < room) return false;
        const Values values;
        std::uint64_t found = 0;
        for (std::size_t at = 0; at < room && !found; at += CHUNK) {
            const Bytes::Vector bytes =
                avx2::load_within(start + (at + CHUNK <= room ? at : room - CHUNK), reach_in_window());
            found = Bytes::where(bytes, values.control_a);
            if (TEXT_IN) found |= Bytes::where(bytes, values.cr) | Bytes::where(bytes, values.ctrl_z);
            if (TEXT_OUT) found |= Bytes::where(bytes, values.lf);
        }
        if (found) return false;
        write_straight(output_, start, room);
        chunk_.resume_at(start + room);
        room_ = Room::from_block(output_, staging_);
        return true;
    }

    // A run longer than a chunk, a chunk at a time.
    SCAN_TARGET void put_long_run(RunLength length)
    {
        for (; length > CHUNK; length -= CHUNK) {
            put_run(CHUNK);
            if (room_.out > room_.safe) make_room();
        }
        put_run(length);
        if (room_.out > room_.safe) make_room();
    }

    MailboxStream& output_;
    char8_t* staging_;
    Chunk<TEXT_IN, READ_AHEAD> chunk_;
    Room room_;
    // A run that `move_mail` stopped in, for `count_run`.
    RunLength held_run_ = 0;
};

// A filter's states over the vector scan, compiled as one function with the
// scan's steps inlined into it.
template <bool TEXT_IN, bool TEXT_OUT, AfterRun AFTER, class States>
[[gnu::flatten]] SCAN_TARGET void scan_by_vectors(MailboxStream& input, MailboxStream& output, States states)
{
    using Scan = VectorScan<TEXT_IN, TEXT_OUT, AFTER>;
    alignas(32) char8_t tail[Scan::READ_AHEAD];
    alignas(32) char8_t staging[Scan::STAGING_SIZE];
    Scan scan(input, output, tail, staging);
    states(scan);
    scan.finish();
}
