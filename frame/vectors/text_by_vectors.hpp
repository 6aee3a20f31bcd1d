// The DOS text rule over one vector width: text reading drops every CR,
// text writing stores each LF as CR LF.  Included by vectors.hpp once per
// width, inside that width's namespace, with its `Bytes` and its
// VECTOR_TARGET; so it includes nothing itself.
//
// The chunk-level steps copy the text of one chunk (at most WIDTH bytes)
// from one buffer into another, given the chunk's bytes already loaded and
// the places of the bytes that matter (masks.hpp).  Each first stores the
// chunk as it is, and then, for each byte that is dropped or gets a byte
// before it, moves the bytes after it by one place with one more load and
// store (of the chunk, or of one register of it: copy_moving), from the
// source, which it never writes.  The stores run past what counts, and
// later stores overwrite that; each step says how far it may read past
// the end of its text and store past the end of what it stores, and the
// callers' margins are derived from those figures.
//
// The block-level steps run the chunk-level ones over a load (in place)
// or a span written into a block, as far as whole chunks go, and leave the
// rest to the portable twin.

// The masks as the scan takes them apart, over the width's stride.  Every
// width's mask has room past its chunk (masks.hpp), so that a place or a
// shift just past the chunk is defined.
static_assert(Bytes::WIDTH * Bytes::STRIDE < 64, "a place past the chunk needs the mask's room");

// Every bit of the places at `place` and after it, those past the chunk
// too; `place` is in the chunk.
VECTOR_TARGET inline Mask at_or_after(unsigned place)
{
    PRECONDITION_CHECK(place < Bytes::WIDTH);
    return ~Mask{0} << place * Bytes::STRIDE;
}

// `places` from `place` on, moved down to place 0; `place` up to WIDTH.
VECTOR_TARGET inline Mask down_from(Mask places, unsigned place)
{
    PRECONDITION_CHECK(place <= Bytes::WIDTH);
    return places >> place * Bytes::STRIDE;
}

// The places that are not in `places`: those of the chunk, and on a width
// whose mask has room for more, those past it, where a search then stops.
VECTOR_TARGET inline Mask not_in(Mask places) { return Bytes::MASK_PLACES & ~places; }

// The place after each of `places`; the last byte's falls out of the
// mask, or past the chunk.
VECTOR_TARGET inline Mask after_each(Mask places) { return places << Bytes::STRIDE; }

// How many places there are up to the last of `places`, which has one.
VECTOR_TARGET inline unsigned up_to_last(Mask places)
{
    PRECONDITION_CHECK(places != 0);
    return Bytes::last(places) + 1;
}

// Reads one vector at `at`, which must lie within what the step may read.
VECTOR_TARGET inline Bytes::Vector load_within(const char8_t* at, const Reach& reach)
{
    BOUND_CHECK(at + Bytes::WIDTH <= reach.read_end);
    return Bytes::load(at);
}

VECTOR_TARGET inline void store_within(char8_t* at, Bytes::Vector bytes, const Reach& reach)
{
    BOUND_CHECK(at + Bytes::WIDTH <= reach.write_end);
    Bytes::store(at, bytes);
}

VECTOR_TARGET inline Bytes::Part load_part_within(const char8_t* at, const Reach& reach)
{
    BOUND_CHECK(at + Bytes::PART <= reach.read_end);
    return Bytes::load_part(at);
}

VECTOR_TARGET inline void store_part_within(char8_t* at, Bytes::Part bytes, const Reach& reach)
{
    BOUND_CHECK(at + Bytes::PART <= reach.write_end);
    Bytes::store_part(at, bytes);
}

VECTOR_TARGET inline void put_within(char8_t* at, char8_t byte, const Reach& reach)
{
    BOUND_CHECK(at < reach.write_end);
    *at = byte;
}

// How many line ends of a chunk the steps move without a branch on
// whether they are there: in ordinary text the processor cannot guess how
// many a chunk has, and its wrong guesses cost more than the moves.  A
// chunk of 32 bytes mostly has one or two.  Where it is one register,
// both are moved so; where it takes two, each move costs two loads and
// two stores, and one move that stands in for nothing costs more than the
// wrong guesses on a second line end, which go in the loop.  A second move
// stands in at place `count + 1` where it has no line end, which only a
// chunk that leaves the mask room for it has.
inline constexpr unsigned UNGUESSED = Bytes::PART == Bytes::WIDTH ? 2 : 1;

// How far past the end of their text the chunk-level steps read, and past
// the end of what they store they store.
inline constexpr std::size_t ADDING_READS_PAST = Bytes::WIDTH;
inline constexpr std::size_t ADDING_STORES_PAST = Bytes::WIDTH + UNGUESSED;
inline constexpr std::size_t DROPPING_READS_PAST = Bytes::WIDTH + UNGUESSED;
inline constexpr std::size_t DROPPING_STORES_PAST = Bytes::WIDTH + UNGUESSED - 1;
inline constexpr std::size_t MOVING_READS_PAST = Bytes::PART;  // its moves are of one register
inline constexpr std::size_t MOVING_STORES_PAST = Bytes::WIDTH;

// How far from `to` the steps over a whole chunk of text may store.  In
// text writing, with every byte an LF, the last one's move stores a
// vector after 2 * WIDTH - 1 bytes, and with fewer LFs than UNGUESSED the
// moves that stand in store one after place WIDTH + UNGUESSED; in text
// reading every move of a CR stores from a place before WIDTH, and those
// that stand in from place WIDTH.
inline constexpr std::size_t ADDING_CHUNK_REACH =
    std::max(3 * std::size_t{Bytes::WIDTH} - 1, 2 * std::size_t{Bytes::WIDTH} + UNGUESSED);
inline constexpr std::size_t DROPPING_CHUNK_REACH = 2 * std::size_t{Bytes::WIDTH};

// Stores at `to` the `count` bytes of text at `from`, whose first WIDTH
// are `bytes`, with a CR before each LF of `lfs` (places below `count`);
// gives how many bytes it stored.
//
// Each LF moves the bytes from it on one place further, and the CR goes
// into the gap:
//     from      61 62 0A 63 64           lfs  00100
//     stored    61 62 0A 63 64 ..        the chunk as it is
//     LF at 2   61 62 0D 0A 63 64        to[2] = CR; from+2 stored at to+3
// The second LF moves from one place further on, and so on.  The first
// UNGUESSED are moved whether they are there or not: where there are
// fewer, place `count` stands in for them (`lfs | past`; where the chunk
// fills the mask there is no bit for it, and `first` gives the width,
// which is then `count`), and their moves fall past the end of what
// counts, where the next stores overwrite them.  So it reads up to from +
// count + ADDING_READS_PAST, and stores up to ADDING_STORES_PAST past its
// own end (UNGUESSED such moves, with no LF).
//
// `add_crs_to_stored` is its moves, once the chunk is stored at `to` as it
// is: a caller that stores the chunk before it finds the LFs frees the
// chunk's register for the compare, which SSE2 makes in place.
VECTOR_TARGET inline std::size_t add_crs_to_stored(char8_t* to, const char8_t* from, Mask lfs, unsigned count,
                                                   const Reach& reach)
{
    PRECONDITION_CHECK(count <= Bytes::WIDTH && Bytes::below(lfs, count) == lfs);
    const Mask past = Bytes::bit(count);
    std::size_t at = Bytes::first(lfs | past);
    put_within(to + at, CR, reach);
    store_within(to + at + 1, load_within(from + at, reach), reach);
    Mask more = without_lowest(lfs);
    if constexpr (UNGUESSED == 2) {
        at = Bytes::first(more | past);
        put_within(to + at + 1, CR, reach);
        store_within(to + at + 2, load_within(from + at, reach), reach);
        more = without_lowest(more);
    }
    // With one move unguessed, the bytes so far and one for each LF moved
    // in the loop: where the branch for the loop is guessed right, a count
    // is dearer than the additions.
    std::size_t stored = count + (lfs != 0);
    for (std::size_t added = UNGUESSED; more; more = without_lowest(more), ++added, ++stored) {
        at = Bytes::first(more);
        put_within(to + at + added, CR, reach);
        store_within(to + at + added + 1, load_within(from + at, reach), reach);
    }
    if constexpr (UNGUESSED == 2)
        return count + Bytes::count(lfs);
    else
        return stored;
}

VECTOR_TARGET inline std::size_t copy_adding_crs(char8_t* to, const char8_t* from, Bytes::Vector bytes,
                                                 Mask lfs, unsigned count, const Reach& reach)
{
    store_within(to, bytes, reach);
    return add_crs_to_stored(to, from, lfs, count, reach);
}

// Stores at `to` the `count` bytes of text at `from`, whose first WIDTH
// are `bytes`, without the CRs of `crs` (places below `count`); gives how
// many bytes it stored.
//
// Each CR brings the bytes after it one place nearer:
//     from      61 0D 0A 62              crs  0010
//     stored    61 0D 0A 62              the chunk as it is
//     CR at 1   61 0A 62                 from+2 stored at to+1
// The second CR's bytes go two places nearer, to the place before it, and
// so on.  The first UNGUESSED go whether they are there or not, as in
// copy_adding_crs: where there are fewer, place `count` stands in for the
// first and `count + 1` for the second, so that each move stores at `to +
// count` or past it.  So it reads up to from + count +
// DROPPING_READS_PAST, and stores up to DROPPING_STORES_PAST past its own
// end (with one CR fewer than UNGUESSED).
// (`drop_crs_from_stored` its moves, as in copy_adding_crs.)
VECTOR_TARGET inline std::size_t drop_crs_from_stored(char8_t* to, const char8_t* from, Mask crs,
                                                      unsigned count, const Reach& reach)
{
    PRECONDITION_CHECK(count <= Bytes::WIDTH && Bytes::below(crs, count) == crs);
    const Mask past = Bytes::bit(count);
    std::size_t at = Bytes::first(crs | past);
    store_within(to + at, load_within(from + at + 1, reach), reach);
    Mask more = without_lowest(crs);
    if constexpr (UNGUESSED == 2) {
        at = Bytes::first(more | past << Bytes::STRIDE);
        store_within(to + at - 1, load_within(from + at + 1, reach), reach);
        more = without_lowest(more);
    }
    std::size_t stored = count - (crs != 0);  // as in copy_adding_crs
    for (std::size_t dropped = UNGUESSED; more; more = without_lowest(more), ++dropped, --stored) {
        at = Bytes::first(more);
        store_within(to + at - dropped, load_within(from + at + 1, reach), reach);
    }
    if constexpr (UNGUESSED == 2)
        return count - Bytes::count(crs);
    else
        return stored;
}

VECTOR_TARGET inline std::size_t copy_dropping_crs(char8_t* to, const char8_t* from, Bytes::Vector bytes,
                                                   Mask crs, unsigned count, const Reach& reach)
{
    store_within(to, bytes, reach);
    return drop_crs_from_stored(to, from, crs, count, reach);
}

// The moves of copy_moving for `places`, all in one register of the
// chunk: each moves the bytes from its place to that register's end and
// on, one register's width, and gives where the next register goes.
// Inlined always, so that each width's scan keeps its registers.
[[gnu::always_inline]] VECTOR_TARGET inline char8_t* move_in_part(char8_t* to, const char8_t* from,
                                                                  Mask places, Mask preceded, char8_t added,
                                                                  const Reach& reach)
{
    for (; places; places = without_lowest(places)) {
        std::size_t at = Bytes::first(places);
        if (preceded >> at * Bytes::STRIDE & 1) {
            put_within(to + at, added, reach);
            store_part_within(to + at + 1, load_part_within(from + at, reach), reach);
            ++to;
        } else {
            store_part_within(to + at, load_part_within(from + at + 1, reach), reach);
            --to;
        }
    }
    return to;
}

// Stores at `to` the `count` bytes at `from`, whose first WIDTH are
// `bytes`, without the bytes of `dropped` and with `added` before each byte
// of `preceded` (places below `count`, none in both); gives where the
// stored bytes end.  The general form of the two above, a place at a time,
// for the chunks of mail with runs in them, where a CR comes before an LF
// in text writing, an LF comes after a run in the Elm form, and the CRs
// and the LFs after a run are dropped.  The chunk is stored a register at
// a time, each where the moves of the places before it leave it, so that
// a move is of one register, not of the whole chunk:
//     from      41 0A 42 | 0A 43 44      registers of 3 bytes, 1 and 3 dropped
//     stored    41 0A 42                 the first register at `to`
//     0A at 1   41 42 0A 43              from+2 at to+1, and `to` a place back
//     then      41 42 0A 43 44           the second register at to+3
//     0A at 3   41 42 43 44              from+4 at to+3, `to` back again
// It reads up to from + count + MOVING_READS_PAST (a move from the place
// after the chunk's last byte), and stores up to MOVING_STORES_PAST past
// its end (the last register's store, where the chunk holds no byte).
VECTOR_TARGET inline char8_t* copy_moving(char8_t* to, const char8_t* from, Bytes::Vector bytes,
                                          unsigned count, Mask dropped, Mask preceded, char8_t added,
                                          const Reach& reach)
{
    PRECONDITION_CHECK(count <= Bytes::WIDTH &&
                       Bytes::below(dropped | preceded, count) == (dropped | preceded));
    PRECONDITION_CHECK((dropped & preceded) == 0);
    constexpr unsigned PART = Bytes::PART;
    constexpr unsigned LAST = Bytes::WIDTH - PART;
    Mask places = dropped | preceded;
    for (unsigned part = 0; part < LAST; part += PART) {
        store_part_within(to + part, Bytes::part_of(bytes, part / PART), reach);
        const Mask in_part = Bytes::below(places, part + PART);
        places &= ~in_part;
        to = move_in_part(to, from, in_part, preceded, added, reach);
    }
    store_part_within(to + LAST, Bytes::part_of(bytes, LAST / PART), reach);
    return move_in_part(to, from, places, preceded, added, reach) + count;
}

// The side copy: a chunk with CRs and what its step reads past it.  The
// move of a CR reads a vector from the place after it, the chunk's end at
// the latest, and the moves that stand in for more CRs than it has, one
// fewer than UNGUESSED, read further (DROPPING_READS_PAST).
inline constexpr std::size_t IN_PLACE_SIDE =
    UNGUESSED > 1 ? Bytes::WIDTH + DROPPING_READS_PAST : 2 * std::size_t{Bytes::WIDTH};

// The text reading of a load in place: packs the `count` bytes at `data`
// that are not CR where they stand, in order, and gives how many there
// are.
//
// In place, a chunk's stores reach into the chunk after it (at most
// WIDTH + DROPPING_STORES_PAST past what it keeps, which is at most the
// chunk itself: never into the chunk after that), so each chunk is
// loaded a chunk ahead, before the stores of the one before can reach it,
// and a chunk with CRs is copied to the side with the bytes after it that
// the step reads, which it reads from there.  The last chunks, too few for
// that, go to the portable twin.
VECTOR_TARGET inline std::size_t drop_crs_in_place(char8_t* data, std::size_t count,
                                                   std::size_t (*rest)(char8_t*, std::size_t))
{
    constexpr std::size_t WIDTH = Bytes::WIDTH;
    constexpr std::size_t SIDE = IN_PLACE_SIDE;
    if (count < SIDE) return rest(data, count);
    const Bytes::Vector crs = Bytes::all(CR);
    alignas(WIDTH) char8_t side[SIDE];
    const Reach from_side = {side + SIDE, nullptr};
    char8_t* next = data;
    char8_t* raw = data;
    char8_t* const end = data + count;
    const Reach in_load = {end, end};
    Bytes::Vector chunk = load_within(raw, in_load);
    for (; end - raw >= static_cast<std::ptrdiff_t>(SIDE); raw += WIDTH) {
        Bytes::Vector following = load_within(raw + WIDTH, in_load);
        Mask marks = Bytes::where(chunk, crs);
        // The stores keep out of the chunk after the next one.
        const Reach reach = {from_side.read_end, raw + 2 * WIDTH};
        if (!marks) {
            store_within(next, chunk, reach);
            next += WIDTH;
        } else {
            const Reach to_side = {nullptr, side + SIDE};
            store_within(side, chunk, to_side);
            store_within(side + WIDTH, following, to_side);
            for (std::size_t at = 2 * WIDTH; at < SIDE; ++at) side[at] = raw[at];
            next += copy_dropping_crs(next, side, chunk, marks, Bytes::WIDTH, reach);
        }
        chunk = following;
    }
    // The chunk at `raw` as it was, before the stores of the one before
    // reached it, and then the rest as it stands.
    store_within(raw, chunk, in_load);
    auto left = static_cast<std::size_t>(end - raw);
    std::size_t kept = rest(raw, left);
    std::memmove(next, raw, kept);
    return static_cast<std::size_t>(next - data) + kept;
}

// What the step over a chunk with LFs reads from its start, in the text
// writing of a span: the move of an LF reads a vector from its place, the
// chunk's last at the latest, and the moves that stand in for more LFs
// than it has, one fewer than UNGUESSED, read from its end; and how far
// from its start it stores.
inline constexpr std::size_t SPAN_READS =
    UNGUESSED > 1 ? Bytes::WIDTH + ADDING_READS_PAST : 2 * std::size_t{Bytes::WIDTH} - 1;
inline constexpr std::size_t SPAN_STORES = ADDING_CHUNK_REACH;

// The text writing of a span into a block: stores the text from `data` to
// `end` at `out` with each LF as CR LF, a chunk at a time, as long as the
// span holds what a chunk's step reads and the room up to `out_end` what
// it stores; gives the new `out` and moves `data` past what it stored.
// The caller stores the rest.
VECTOR_TARGET inline char8_t* add_crs_into(char8_t* out, char8_t* out_end, const char8_t*& data,
                                           const char8_t* end)
{
    constexpr std::size_t WIDTH = Bytes::WIDTH;
    constexpr auto READS = static_cast<std::ptrdiff_t>(SPAN_READS);
    constexpr auto STORES = static_cast<std::ptrdiff_t>(SPAN_STORES);
    const Bytes::Vector lfs = Bytes::all(LF);
    const Reach reach = {end, out_end};
    const char8_t* from = data;
    for (; end - from >= READS && out_end - out >= STORES; from += WIDTH) {
        Bytes::Vector bytes = load_within(from, reach);
        Mask marks = Bytes::where(bytes, lfs);
        if (!marks) {
            store_within(out, bytes, reach);
            out += WIDTH;
        } else {
            out += copy_adding_crs(out, from, bytes, marks, Bytes::WIDTH, reach);
        }
    }
    data = from;
    return out;
}
