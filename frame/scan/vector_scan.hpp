// The vector scan: the filters' steps (steps.hpp) over the input's block
// a chunk of WIDTH bytes at a time, storing straight into the output's
// block, in the pair of modes of the run policy AFTER (vector_scans.hpp).
// Included by vector_scans.hpp once per width, inside that width's
// namespace, with its `Bytes`, its text rule and its VECTOR_TARGET.
//
// The steps go from byte to byte that matters in a chunk (chunk.hpp) with
// a count of trailing zeros over its places, and move the text between
// with the chunk-level DOS text rule (text_by_vectors.hpp).  Between the
// steps, whole chunks go in one go:
//   - text alone, the most of any mailbox, four chunks at a time
//     (text_chunks.hpp);
//   - with `copy_writing_runs`, chunks with runs in them too
//     (`move_mail`), where the scan carries out the filter's run policy
//     itself: bit operations over the chunk find the few bytes that are
//     dropped or get a byte before them;
//   - a block's worth of text that needs no translation is written to the
//     file straight from the input's block, when nothing is pending in the
//     output's (`try_straight`), which saves the copy.
// The filter's states are compiled into the scan as a whole
// (`scan_by_vectors`), so that a decision between two spans costs no
// call: a short line between two runs costs a few instructions.
//
// The protocol between the steps, which the states call in turn:
//   - Between two steps the chunk holds the input from the scan's place
//     (`chunk_.at`), with the places of its bytes that matter; the place is
//     before the chunk's end (`chunk_.limit`) but at the end of the input,
//     where the chunk is empty.  The room holds one chunk's steps from
//     `room_.out` (output_room.hpp).
//   - A held run: the chunks moved in bulk (`move_mail`) ended in a run of
//     control-A bytes.  Its length so far is in `held_run_`, not yet
//     written, and the rest of it, if any, starts at the scan's place;
//     only `count_run` takes it.
//   - The chunks moved in bulk may also end among the LFs after a run they
//     wrote, which they drop (`skipping`): the chunk after them goes on
//     dropping them before `copy` looks for text.
//   - `copy_to_run` and `copy_writing_runs` give true at a run, a
//     control-A at the scan's place or a held run, and false at the end of
//     the input.  `count_run` gives the run's length, the held run's and
//     the rest's, and leaves the place at the byte after it; `peek` looks
//     at that place, `end_run` drops the LFs from it or puts an LF, and
//     `put_run` and `put` store at `room_.out`.
//
// The margins are derived below from what the steps read and store: the
// chunk's READ_AHEAD, and the output's CHUNK_ROOM (output_room.hpp).

template <AfterRun AFTER>
class VectorScan {
  public:
    static constexpr bool TEXT_IN = vector_scan_reads_text(AFTER);
    static constexpr bool TEXT_OUT = !TEXT_IN;
    static constexpr unsigned CHUNK = Bytes::WIDTH;

    // How far past the end of a chunk's text its steps may read: the
    // chunk's own load from any place in it, up to its end (a chunk's
    // width past that), and what the text rule reads past its text.
    static constexpr std::size_t READS_PAST = std::max(
        {std::size_t{Bytes::WIDTH}, TEXT_IN ? DROPPING_READS_PAST : ADDING_READS_PAST, MOVING_READS_PAST});
    static constexpr std::size_t READ_AHEAD = CHUNK + READS_PAST;

    // How far past the end of what they store the steps' stores may
    // reach: a chunk stored at the place where its text begins, which may
    // hold none, and what the text rule stores past its text.
    static constexpr std::size_t STORES_PAST = std::max(
        {std::size_t{Bytes::WIDTH}, TEXT_IN ? DROPPING_STORES_PAST : ADDING_STORES_PAST, MOVING_STORES_PAST});
    static constexpr std::size_t CHUNK_ROOM =
        scan_margins::most_stored_for_a_chunk(CHUNK, AFTER) + STORES_PAST;

    using Room = OutputRoom<CHUNK_ROOM>;
    using Text = TextChunks<TEXT_IN, STORES_PAST>;
    static constexpr std::size_t STAGING_SIZE = Room::STAGING_SIZE;

    // `tail` and `staging` are the scan's own, of READ_AHEAD and
    // STAGING_SIZE bytes.  The output must be ready to write.
    VECTOR_TARGET VectorScan(MailboxStream& input, MailboxStream& output, char8_t* tail, char8_t* staging)
        : output_(output), staging_(staging), chunk_(input, tail), room_(Room::from_block(output, staging))
    {
        PRECONDITION_CHECK(input.text == TEXT_IN && output.text == TEXT_OUT && writing(output));
    }

    // Gives the streams back their windows.
    VECTOR_TARGET void finish()
    {
        chunk_.give_back();
        Room::hand_over(output_, room_, staging_);
    }

    VECTOR_TARGET bool copy_to_run() { return copy<false>(); }
    VECTOR_TARGET bool copy_writing_runs() { return copy<true>(); }

    VECTOR_TARGET void end_run()
    {
        if constexpr (AFTER == AfterRun::line_ends_dropped)
            skip_line_ends();
        else
            put(LF);
    }

    VECTOR_TARGET RunLength count_run()
    {
        RunLength length = held_run_;
        held_run_ = 0;
        for (;;) {
            // In text reading the CRs in a run are dropped, and the run
            // goes on after them.
            const Mask in_run = TEXT_IN ? chunk_.control_as | chunk_.crs : chunk_.control_as;
            const unsigned end = Bytes::first(not_in(in_run) & at_or_after(chunk_.at));
            length += TEXT_IN ? Bytes::count(down_from(Bytes::below(chunk_.control_as, end), chunk_.at))
                              : end - chunk_.at;
            chunk_.at = end;
            if (chunk_.at != chunk_.limit || !next_chunk()) return length;
        }
    }

    VECTOR_TARGET int peek()
    {
        for (;;) {
            if (TEXT_IN) chunk_.at = Bytes::first(not_in(chunk_.crs) & at_or_after(chunk_.at));
            if (chunk_.at != chunk_.limit) return chunk_.bytes()[chunk_.at];
            if (!next_chunk()) return END_OF_INPUT;
        }
    }

    VECTOR_TARGET void put_run(RunLength length)
    {
        if (length > CHUNK) return put_long_run(length);
        store_within(room_.out, Bytes::all(CONTROL_A), reach());
        room_.out += length;
    }

    VECTOR_TARGET void put(char8_t byte)
    {
        if (TEXT_OUT && byte == LF) put_within(room_.out++, CR, reach());
        put_within(room_.out++, byte, reach());
    }

  private:
    // A run that whole chunks in bulk are in (its bytes so far), and
    // whether they are among the LFs after one, which are dropped.
    struct InRun {
        RunLength length = 0;
        bool skipping = false;
    };

    // What the steps over the chunk may read and store.
    Reach reach() const { return {chunk_.read_end(), room_.end()}; }
    // The same for whole chunks read where they stand in the window.
    Reach reach_in_window() const { return {chunk_.loaded_end(), room_.end()}; }

    // The text up to the next control-A, and with RUNS the runs that the
    // chunks in bulk hold, as `copy_writing_runs` says.
    template <bool RUNS>
    VECTOR_TARGET bool copy()
    {
        for (;;) {
            const unsigned end = Bytes::first(chunk_.stops & at_or_after(chunk_.at));
            move_text(end);
            if (end != chunk_.limit) return true;
            to_next_chunk();
            const bool skipping = move_mail<RUNS>();
            const bool more = load_chunk();
            if (RUNS && held_run_) return true;  // the states take the run from here
            if (!more) return false;
            if constexpr (AFTER == AfterRun::line_ends_dropped)
                if (RUNS && skipping) skip_line_ends();
        }
    }

    // Stores the text of the chunk from its place to `end`, which holds no
    // control-A, with the modes' translation, and moves the place there.
    VECTOR_TARGET void move_text(unsigned end)
    {
        PRECONDITION_CHECK((Bytes::below(chunk_.control_as, end) & at_or_after(chunk_.at)) == 0);
        const char8_t* text = chunk_.bytes() + chunk_.at;
        const unsigned count = end - chunk_.at;
        const Bytes::Vector bytes = load_within(text, reach());
        if (TEXT_OUT)
            room_.out += copy_adding_crs(room_.out, text, bytes,
                                         down_from(Bytes::below(chunk_.lfs, end), chunk_.at), count, reach());
        else
            room_.out += copy_dropping_crs(
                room_.out, text, bytes, down_from(Bytes::below(chunk_.crs, end), chunk_.at), count, reach());
        chunk_.at = end;
    }

    // The LFs from the scan's place on, across chunks: those after a run,
    // which binary reading alone drops.
    VECTOR_TARGET void skip_line_ends()
    {
        static_assert(!TEXT_IN, "the line ends after a run are dropped where the input is binary");
        for (;;) {
            chunk_.at = Bytes::first(not_in(chunk_.lfs) & at_or_after(chunk_.at));
            if (chunk_.at != chunk_.limit || !next_chunk()) return;
        }
    }

    // To the chunk after this one, at a chunk of text's end, and past what
    // can go straight from the input's block.
    VECTOR_TARGET void to_next_chunk()
    {
        chunk_.pass();
        while ((chunk_.start() != chunk_.window_end() || chunk_.next_window()) && try_straight()) {
        }
    }

    VECTOR_TARGET bool next_chunk()
    {
        chunk_.pass();
        return load_chunk();
    }

    // The next chunk, after making room for its steps.
    VECTOR_TARGET bool load_chunk()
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
    // dropping.
    template <bool RUNS>
    VECTOR_TARGET bool move_mail()
    {
        const char8_t* start = chunk_.start();
        if (chunk_.window_end() - start < static_cast<std::ptrdiff_t>(READ_AHEAD)) return false;
        const char8_t* const last = chunk_.window_end() - READ_AHEAD;
        const Values values;
        InRun run;
        for (;;) {
            start = Text::move_chunks(values, start, last, room_, reach_in_window());
            if (!RUNS) break;
            // Chunks with runs in them, or in a run or the line ends after
            // it, from the one that stopped the text.  A held run longer
            // than a chunk is the states' to write.
            while (start <= last && room_.out <= room_.safe && run.length <= CHUNK &&
                   move_chunk_of_mail(values, start, run))
                start += CHUNK;
            // Back to the text alone, unless the window, the room or the
            // input ended the runs.
            if (start > last || room_.out > room_.safe || run.length || run.skipping) break;
            if (TEXT_IN && Bytes::where(load_within(start, reach_in_window()), values.ctrl_z)) break;
        }
        chunk_.resume_at(start);
        held_run_ = run.length;
        return run.skipping;
    }

    // One chunk of mail at `start` in one go, with the runs in it, the run
    // it goes on with and what follows them: false, with nothing moved, at
    // a chunk of text alone or with a 0x1A.
    //
    // Its bytes are stored as they are, and then the few that are dropped or
    // get a byte before them are moved as the text rule moves them
    // (`copy_moving`).  A run that ends in the chunk is stored as its own
    // bytes; one that the chunk ends in is held, and written with its
    // length in the chunk where it ends.
    VECTOR_TARGET bool move_chunk_of_mail(const Values& values, const char8_t* start, InRun& run)
    {
        const Bytes::Vector bytes = load_within(start, reach_in_window());
        const Mask control_as = Bytes::where(bytes, values.control_a);
        const Mask crs = TEXT_IN ? Bytes::where(bytes, values.cr) : 0;
        if (TEXT_IN && !Bytes::none(Bytes::equal(bytes, values.ctrl_z))) return false;
        if (!(control_as | run.length | run.skipping)) return false;
        const Mask text = Bytes::PLACES & ~control_as & ~crs;
        if (!text) {
            // The run goes on through the chunk, or CRs alone.
            run.length += TEXT_IN ? Bytes::count(control_as) : CHUNK;
            if (control_as) run.skipping = false;
            return true;
        }
        const Mask run_ends = ends_of_runs(control_as, crs, text, run.length != 0);
        // A run held from before ends in this chunk; the one it ends in,
        // after its last byte of text, is held.
        if (run.length) {
            PRECONDITION_CHECK(run.length <= CHUNK);
            store_within(room_.out, values.control_a, reach_in_window());
            room_.out += run.length;
        }
        // The bytes after the last byte of text are the held run's, and the
        // CRs among them in text reading.
        const unsigned kept = up_to_last(text);
        run.length = TEXT_IN ? Bytes::count(down_from(control_as, kept)) : CHUNK - kept;
        // The places moved are bytes of text, before `kept`, and the CRs
        // among them.
        Mask dropped = Bytes::below(crs, kept);
        Mask preceded = run_ends;
        if (AFTER == AfterRun::line_ends_dropped) {
            // The LFs after a run, up to the next other byte, are dropped.
            // The place of each run's end, added to the row of the LFs
            // (each LF's whole field, `widen`: an addition at a field's
            // lowest bit carries through the whole field, masks.hpp),
            // carries through the row that begins there and clears it; so
            // does a row that the chunk before left open (`skipping`, at
            // place 0).  The places cleared are the LFs dropped, and a carry
            // out of the chunk's last byte leaves the row open for the next
            // chunk:
            //     bytes      01 0A 0A 41 0A 01 0A
            //     LFs        0  1  1  0  1  0  1      (place 0 first)
            //     run ends   0  1  0  0  0  0  1
            //     sum        0  0  0  1  1  0  0  +1 carried out of place 6
            //     dropped    0  1  1  0  0  0  1      the 0A at 4 stays
            // Each LF that stays gets its CR.
            const Mask lfs = Bytes::where(bytes, values.lf);
            const Carried carried = Bytes::add(Bytes::widen(lfs), (run_ends | Mask{run.skipping}) & lfs);
            dropped = lfs & ~carried.sum;
            run.skipping = carried.out;
            preceded = lfs & ~dropped;
        }
        room_.out = copy_moving(room_.out, start, bytes, kept, dropped, preceded, TEXT_OUT ? CR : LF,
                                reach_in_window());
        return true;
    }

    // The bytes of a chunk's `text` that end a run: each byte of text whose
    // last byte before it, CRs not counting, is a control-A.  A place moved
    // up from each control-A lands on the byte after it, and on place 0 for
    // a run held from the chunk before:
    //     bytes       41 01 01 0D 0D 42 0D 01 43
    //     control-As  0  1  1  0  0  0  0  1  0    (place 0 first)
    //     after each  0  0  1  1  0  0  0  0  1
    // In text reading a place that lands on a CR goes on to the first byte
    // after the row of CRs: added to the row of the CRs' whole fields, it
    // carries through it and lands past it (masks.hpp); a row that runs
    // out of the chunk carries out of it, as a run that goes on.
    //     CRs         0  0  0  1  1  0  1  0  0
    //     carried     0  0  0  0  0  1  0  0  0    (one on 42)
    //     run ends    0  0  0  0  0  1  0  0  1    42 and 43
    // The places that land on CRs, and the rows the sum leaves, are not
    // text, which holds no CR.
    VECTOR_TARGET static Mask ends_of_runs(Mask control_as, Mask crs, Mask text, bool held)
    {
        Mask after = after_each(control_as) | Mask{held};
        if (TEXT_IN) after |= Bytes::widen(crs) + (after & crs);
        return after & text;
    }

    // When nothing is pending in the output's block and the window holds
    // the block's room in text that needs no translation, writes it to the
    // file from the input's block, which saves the copy; true when it did.
    VECTOR_TARGET bool try_straight()
    {
        constexpr std::size_t WORTH_IT = 4096;
        const std::size_t room = straight_room(output_, room_.out);
        const char8_t* start = chunk_.start();
        if (room < WORTH_IT || static_cast<std::size_t>(chunk_.window_end() - start) < room) return false;
        const Values values;
        Mask found = 0;
        for (std::size_t at = 0; at < room && !found; at += CHUNK) {
            const Bytes::Vector bytes =
                load_within(start + (at + CHUNK <= room ? at : room - CHUNK), reach_in_window());
            found =
                Bytes::where(bytes, values.control_a) | Bytes::where(bytes, TEXT_OUT ? values.lf : values.cr);
            if (TEXT_IN) found |= Bytes::where(bytes, values.ctrl_z);
        }
        if (found) return false;
        write_straight(output_, start, room);
        chunk_.resume_at(start + room);
        room_ = Room::from_block(output_, staging_);
        return true;
    }

    // A run longer than a chunk, a chunk at a time, with room made after
    // each piece but the last: that one, a chunk's at most, is the held
    // run that the chunk's own room holds (most_stored_for_a_chunk).
    VECTOR_TARGET void put_long_run(RunLength length)
    {
        for (; length > CHUNK; length -= CHUNK) {
            put_run(CHUNK);
            if (room_.out > room_.safe) make_room();
        }
        put_run(length);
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
template <AfterRun AFTER, class States>
[[gnu::flatten]] VECTOR_TARGET void scan_by_vectors(MailboxStream& input, MailboxStream& output,
                                                    States states)
{
    using Scan = VectorScan<AFTER>;
    alignas(Bytes::WIDTH) char8_t tail[Scan::READ_AHEAD];
    alignas(Bytes::WIDTH) char8_t staging[Scan::STAGING_SIZE];
    Scan scan(input, output, tail, staging);
    states(scan);
    scan.finish();
}
