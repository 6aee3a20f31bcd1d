// The input as the vector scan reads it: one chunk of WIDTH bytes at a
// time from the input's window, with the places of its bytes that are a
// control-A, an LF (in binary reading, whose output is text) or a CR (in
// text reading), and the scan's place in it.  Included by vector_scans.hpp
// once per width, inside that width's namespace.
//
// A chunk is read where it stands in the window while READ_AHEAD bytes are
// left there: what the steps over a chunk may read from its start.  Nearer
// the end of the window it is read from a copy of the rest in `tail`,
// padded with zeros, so that no step reads past the window.  In text
// reading the window ends before a 0x1A, and nothing after it is read.

template <bool TEXT_IN, std::size_t READ_AHEAD>
class Chunk {
  public:
    static constexpr unsigned SIZE = Bytes::WIDTH;
    static_assert(READ_AHEAD >= SIZE + Bytes::WIDTH, "a chunk's own load may start at its last byte");

    // The window of `input`, from its read position; the chunk holds no
    // bytes until the first `load`.  `tail` is the scan's own, of
    // READ_AHEAD bytes, apart from the chunk so that the chunk's fields
    // stay in registers.
    Chunk(MailboxStream& input, char8_t* tail)
        : input_(input),
          window_(take_raw_window(input)),
          loaded_end_(window_.end),
          start_(window_.start),
          bytes_(tail),
          tail_(tail)
    {
    }

    // Finds what matters in the chunk at `start()`, loading the next block
    // when the window is done; false at the end of the input, with no
    // bytes in the chunk.
    VECTOR_TARGET bool load()
    {
        if (start_ == window_.end && !next_window()) return none();
        auto left = static_cast<std::size_t>(window_.end - start_);
        bytes_ = start_;
        if (left < READ_AHEAD) {
            std::memset(tail_, 0, READ_AHEAD);
            std::memcpy(tail_, start_, left);
            bytes_ = tail_;
        }
        limit = left < SIZE ? static_cast<unsigned>(left) : SIZE;
        const Bytes::Vector bytes = load_within(bytes_, reach());
        Mask valid = Bytes::below(Bytes::PLACES, limit);
        if (TEXT_IN) {
            // The text ends before a 0x1A, and nothing after it is read.
            if (Mask ends = Bytes::where(bytes, Bytes::all(CTRL_Z)) & valid) {
                limit = Bytes::first(ends);
                valid = Bytes::below(valid, limit);
                window_.end = start_ + limit;
                ended_ = true;
            }
            crs = Bytes::where(bytes, Bytes::all(CR)) & valid;
        } else {
            lfs = Bytes::where(bytes, Bytes::all(LF)) & valid;
        }
        control_as = Bytes::where(bytes, Bytes::all(CONTROL_A)) & valid;
        stops = control_as | Bytes::bit(limit);
        return true;
    }

    // To the chunk after this one, with no bytes in it until `load`.
    void pass()
    {
        start_ += limit;
        at = limit = 0;
    }

    // Goes on at `start` in the window: after whole chunks were moved in
    // bulk, between two chunks (after `pass`), with no bytes in the chunk.
    void resume_at(const char8_t* start) { start_ = start; }

    // The next load, when the window is done; false at the end of the input.
    bool next_window()
    {
        if (ended_) return false;
        RawWindow next = next_raw_window(input_);
        if (!next.start) return false;
        window_ = next;
        loaded_end_ = next.end;
        start_ = window_.start;
        return true;
    }

    // Gives the window back to the input at the scan's place.
    void give_back() { give_back_raw_window(input_, start_ + at, window_.end, ended_); }

    // The chunk's bytes, where they stand or in the tail.
    const char8_t* bytes() const { return bytes_; }
    // Where the chunk starts in the window, and where the window ends.
    const char8_t* start() const { return start_; }
    const char8_t* window_end() const { return window_.end; }
    // The end of what a step may read from the chunk's bytes: the tail's,
    // or the load's, past the window's end when a 0x1A cut the window.
    const char8_t* read_end() const { return bytes_ == tail_ ? tail_ + READ_AHEAD : loaded_end_; }
    const char8_t* loaded_end() const { return loaded_end_; }
    Reach reach() const { return {read_end(), nullptr}; }

    // The scan's place in the chunk, and the chunk's length: fewer than
    // SIZE bytes at the end of the window or before a 0x1A.
    unsigned at = 0;
    unsigned limit = 0;
    // The places of the chunk's control-A bytes, of its LFs (in binary
    // reading) and of its CRs (in text reading); `stops` has the
    // control-A bytes and place `limit` (none where that is past a chunk
    // that fills the mask).
    Mask control_as = 0;
    Mask lfs = 0;
    Mask crs = 0;
    Mask stops = 1;

  private:
    bool none()
    {
        control_as = lfs = crs = 0;
        stops = 1;
        return false;
    }

    MailboxStream& input_;
    RawWindow window_;
    const char8_t* loaded_end_;
    const char8_t* start_;
    const char8_t* bytes_;
    char8_t* tail_;
    bool ended_ = false;  // a 0x1A ended the input at the window's end
};
