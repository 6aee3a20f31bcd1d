#include "models.hpp"

#include "mailbox_support.hpp"

#include <vector>

namespace fuzz {

namespace {

constexpr char CONTROL_A = '\x01';
constexpr char LF = '\n';
constexpr char CR = '\r';
constexpr char CTRL_Z = '\x1A';
constexpr std::string_view FINAL_RUN = "\x01\x01\x01\x01";

// A mailbox cut into its pieces: maximal runs of 0x01 and the maximal
// texts between them, in their order, so that runs and texts alternate.
struct Piece {
    bool run;
    std::string_view bytes;
};

std::vector<Piece> pieces_of(std::string_view mailbox)
{
    std::vector<Piece> pieces;
    std::size_t start = 0;
    while (start < mailbox.size()) {
        bool run = mailbox[start] == CONTROL_A;
        std::size_t end = run ? mailbox.find_first_not_of(CONTROL_A, start) : mailbox.find(CONTROL_A, start);
        if (end == std::string_view::npos) end = mailbox.size();
        pieces.push_back({run, mailbox.substr(start, end - start)});
        start = end;
    }
    return pieces;
}

std::string_view without_leading_line_ends(std::string_view text)
{
    std::size_t first = text.find_first_not_of(LF);
    return first == std::string_view::npos ? std::string_view{} : text.substr(first);
}

// Message text for a round trip: CR and 0x1A, which the forms reserve,
// become the letters M and Z.
std::string as_text(std::string_view bytes)
{
    std::string text(bytes);
    for (char& c : text)
        if (c == CR || c == CTRL_Z) c = static_cast<char>(c ^ 0x40);
    return text;
}

}  // namespace

std::string text_read(std::string_view stored)
{
    std::string delivered(stored.substr(0, stored.find(CTRL_Z)));
    std::erase(delivered, CR);
    return delivered;
}

std::string text_write(std::string_view handed)
{
    std::string stored;
    for (char c : handed) {
        if (c == LF) stored += CR;
        stored += c;
    }
    return stored;
}

// A run is written when text follows it, unless it is the first such run
// and the output existed; a run at the end is never written.  A text that
// follows a run loses its leading LFs.  The final run closes every
// conversion.
std::string elm_to_waffle_model(std::string_view elm, bool output_existed)
{
    std::vector<Piece> pieces = pieces_of(elm);
    std::string handed;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const Piece& piece = pieces[i];
        if (!piece.run) {
            handed += i == 0 ? piece.bytes : without_leading_line_ends(piece.bytes);
        } else if (i + 1 < pieces.size()) {
            if (output_existed)
                output_existed = false;
            else
                handed += piece.bytes;
        }
    }
    return text_write(handed).append(FINAL_RUN);
}

// Every run that text follows stands on a line of its own; a run at the
// end is never written.
std::string waffle_to_elm_model(std::string_view waffle)
{
    std::string delivered = text_read(waffle);
    std::vector<Piece> pieces = pieces_of(delivered);
    std::string elm;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (!pieces[i].run)
            elm += pieces[i].bytes;
        else if (i + 1 < pieces.size())
            (elm += pieces[i].bytes) += LF;
    }
    return elm;
}

// The runs of `any` give the delimiter lengths and its texts the messages;
// a text without a run before it gets one of four bytes, and a text that
// is left empty once its leading LFs are gone is dropped with its run.
std::string plain_elm_form(std::string_view any)
{
    std::string elm;
    std::string_view run = FINAL_RUN;
    for (const Piece& piece : pieces_of(any)) {
        if (piece.run) {
            run = piece.bytes;
            continue;
        }
        std::string text = as_text(without_leading_line_ends(piece.bytes));
        if (!text.empty()) ((elm += run) += LF) += text;
    }
    return elm;
}

// A run that an LF ends after the last text would be written, join the
// final run and be dropped with it by merisk, so such a mailbox gets a
// last byte of text.
std::string loose_elm_form(std::string_view any) { return support::without_closing_delimiter(as_text(any)); }

}  // namespace fuzz
