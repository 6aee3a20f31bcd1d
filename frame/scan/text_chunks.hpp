// Whole chunks of text alone, the most of any mailbox, each in one go for
// the vector scan (vector_scan.hpp): from the input's window straight into
// the output's room with the modes' translation, as long as no chunk holds
// a control-A or a 0x1A.  Included by vector_scans.hpp once per width,
// inside that width's namespace.

// The bytes that matter, in each of a chunk's places.
struct Values {
    VECTOR_TARGET Values()
        : control_a(Bytes::all(CONTROL_A)), lf(Bytes::all(LF)), cr(Bytes::all(CR)), ctrl_z(Bytes::all(CTRL_Z))
    {
    }
    Bytes::Vector control_a, lf, cr, ctrl_z;
};

// The chunks of text in the pair of modes that reads text where TEXT_IN,
// and writes it otherwise; their stores reach STORES_PAST past what they
// store.
template <bool TEXT_IN, std::size_t STORES_PAST>
struct TextChunks {
    static constexpr bool TEXT_OUT = !TEXT_IN;
    static constexpr std::size_t CHUNK = Bytes::WIDTH;

    // Moves the chunks from `from` into `room`, while the window (a chunk
    // may start up to `last`) and the room hold them, four at a time;
    // gives where they end.  Four chunks are looked at for a stop with one
    // branch, and their line ends move without a branch on how many there
    // are, since in ordinary text the processor cannot guess that; four
    // chunks in a row with nothing to move are a long line, whose chunks
    // then go in a loop of their own, where it can.  How many turns of
    // four the window and the room hold is reckoned once for as many
    // turns as that, not at every turn.
    template <class Room>
    VECTOR_TARGET static const char8_t* move_chunks(const Values& values, const char8_t* from,
                                                    const char8_t* last, Room& room, const Reach& reach)
    {
        char8_t* to = room.out;
        while (std::size_t turns = turns_held(from, last, to, room.end()))
            if (!move_turns(values, turns, from, to, last, room.safe, reach)) break;
        for (; from <= last && to <= room.safe; from += CHUNK) {
            const Bytes::Vector bytes = load_within(from, reach);
            if (!Bytes::none(stops_in(values, bytes))) break;
            to += move_chunk(values, from, to, bytes, reach);
        }
        room.out = to;
        return from;
    }

    static constexpr unsigned AT_ONCE = 4;
    static constexpr std::size_t TURN = AT_ONCE * CHUNK;
    // The most a turn stores, and how far from where it starts it may
    // store: three chunks stored at their most, and the fourth's reach.
    static constexpr std::size_t MOST_STORED = TURN * (TEXT_OUT ? 2 : 1);
    static constexpr std::size_t STORES =
        (AT_ONCE - 1) * CHUNK * (TEXT_OUT ? 2 : 1) + (TEXT_OUT ? ADDING_CHUNK_REACH : DROPPING_CHUNK_REACH);

    // How many turns from `from` and `to` both the window (a chunk may
    // start up to `last`) and the room up to `end` hold.
    static std::size_t turns_held(const char8_t* from, const char8_t* last, const char8_t* to,
                                  const char8_t* end)
    {
        constexpr std::ptrdiff_t AHEAD = (AT_ONCE - 1) * std::ptrdiff_t{CHUNK};
        if (last - from < AHEAD || end - to < static_cast<std::ptrdiff_t>(STORES)) return 0;
        return std::min(static_cast<std::size_t>(last - from - AHEAD) / TURN,
                        (static_cast<std::size_t>(end - to) - STORES) / MOST_STORED) +
               1;
    }

    // Up to `turns` turns of four chunks from `from` to `to`; false at a
    // stop, with the chunks from `from` on left.  After a long line, whose
    // loop moves from and to its own way, the turns are reckoned again.
    VECTOR_TARGET static bool move_turns(const Values& values, std::size_t turns, const char8_t*& from,
                                         char8_t*& to, const char8_t* last, const char8_t* safe,
                                         const Reach& reach)
    {
        for (; turns; --turns) {
            const Bytes::Vector first = load_within(from, reach);
            const Bytes::Vector second = load_within(from + CHUNK, reach);
            const Bytes::Vector third = load_within(from + 2 * CHUNK, reach);
            const Bytes::Vector fourth = load_within(from + 3 * CHUNK, reach);
            if (!Bytes::none(Bytes::either(Bytes::either(stops_in(values, first), stops_in(values, second)),
                                           Bytes::either(stops_in(values, third), stops_in(values, fourth)))))
                return false;
            const std::ptrdiff_t apart = to - from;
            to += move_chunk(values, from, to, first, reach);
            to += move_chunk(values, from + CHUNK, to, second, reach);
            to += move_chunk(values, from + 2 * CHUNK, to, third, reach);
            to += move_chunk(values, from + 3 * CHUNK, to, fourth, reach);
            from += TURN;
            if (to - from == apart) {
                move_long_line(values, from, to, std::min(last - from, safe - to), reach);
                return true;
            }
        }
        return true;
    }

    // The bytes of a chunk of text that stop it: its control-A bytes, and a
    // 0x1A in text reading.
    VECTOR_TARGET static Bytes::Vector stops_in(const Values& values, Bytes::Vector bytes)
    {
        const Bytes::Vector control_as = Bytes::equal(bytes, values.control_a);
        return TEXT_IN ? Bytes::either(control_as, Bytes::equal(bytes, values.ctrl_z)) : control_as;
    }

    // The bytes of a chunk of a long line that end the line or need a
    // look: its stops, and the line ends that the modes translate.
    VECTOR_TARGET static Bytes::Vector line_stops_in(const Values& values, Bytes::Vector bytes)
    {
        return Bytes::either(stops_in(values, bytes), Bytes::equal(bytes, TEXT_OUT ? values.lf : values.cr));
    }

    // Stores the chunk of text at `from`, whose bytes are `bytes`, at `to`
    // with the modes' translation; gives how many bytes it stored.  The
    // chunk is stored before its line ends are found, so that the compare
    // may take the chunk's own register.
    VECTOR_TARGET static std::size_t move_chunk(const Values& values, const char8_t* from, char8_t* to,
                                                Bytes::Vector bytes, const Reach& reach)
    {
        store_within(to, bytes, reach);
        if (TEXT_OUT) return add_crs_to_stored(to, from, Bytes::where(bytes, values.lf), CHUNK, reach);
        return drop_crs_from_stored(to, from, Bytes::where(bytes, values.cr), CHUNK, reach);
    }

    // The chunks of a long line from `from` to `to`, while they have
    // nothing to move and the window and the room hold them (the chunk at
    // `from + left` is the last that both hold), in a loop of their own.
    VECTOR_TARGET static void move_long_line(const Values& values, const char8_t*& from, char8_t*& to,
                                             std::ptrdiff_t left, const Reach& reach)
    {
        constexpr auto STEP = static_cast<std::ptrdiff_t>(CHUNK);
        for (; left >= 0; left -= STEP, from += STEP, to += STEP) {
            const Bytes::Vector bytes = load_within(from, reach);
            if (!Bytes::none(line_stops_in(values, bytes))) return;
            store_within(to, bytes, reach);
        }
    }
};
