// make_mailbox [--short | --runs | --line] SIZE OUTPUT [SEED]: writes an
// Elm mailbox of exactly SIZE bytes to OUTPUT, for the benchmark.
//
// With --short, every message is a few lines of about 35 bytes: the most
// line ends per byte that ordinary text has, the hardest case for the DOS
// text translation.  With --runs, every other line is a delimiter line and
// every line between them a word of two to four letters: the most
// delimiter runs per byte, the hardest case for the filters.  With --line,
// the mailbox is one message of one line, which the filters move in bulk
// from the first block to the last.
//
// The mail looks like what a mailbox of a few years holds: short notes
// and long threads, quoted replies, signatures, the odd message carrying
// a uuencoded file, and headers of varied length.  Each message stands
// after a delimiter line of four control-A bytes and lines end in LF, with
// no CR and no 0x1A, so the mailbox is in the plain form that survives a
// round trip through the Waffle form.  The same seed gives the same bytes.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

struct Random {
    std::uint64_t state;
    std::uint64_t next()
    {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15u);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
        return z ^ (z >> 31);
    }
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }
    int between(int low, int high) { return low + below(high - low + 1); }
    bool chance(int percent) { return below(100) < percent; }
    template <std::size_t N>
    std::string_view pick(const std::string_view (&list)[N])
    {
        return list[below(static_cast<int>(N))];
    }
};

constexpr std::string_view NAMES[] = {
    "Ingrid Halvorsen", "Tomas Berg",    "Astrid Lunde", "Per Nygaard", "Kari Solberg",
    "Olav Dahl",        "Sigrid Moen",   "Erik Haugen",  "Liv Strand",  "Nils Bakke",
    "Marit Eide",       "Jonas Vik",     "Hanne Aas",    "Rune Lie",    "Turid Holm",
    "Bjorn Sunde",      "Gunnhild Foss", "Arne Rustad",  "Elin Myhre",  "Kjell Brekke",
};
constexpr std::string_view DOMAINS[] = {
    "fjordnet.example", "kystpost.example", "waffle.example", "nordbbs.example",
    "fidonet.example",  "uninett.example",  "polar.example",  "skog.example",
};
constexpr std::string_view WORDS[] = {
    "the",     "mail",    "exchange", "runs",    "at",      "night",     "and",     "we",       "agreed",
    "to",      "move",    "spring",   "outing",  "second",  "Saturday",  "in",      "May",      "minutes",
    "meeting", "club",    "board",    "modem",   "baud",    "line",      "noise",   "sysop",    "message",
    "area",    "echo",    "netmail",  "file",    "upload",  "download",  "archive", "version",  "release",
    "patch",   "bug",     "report",   "thanks",  "for",     "your",      "reply",   "about",    "this",
    "that",    "with",    "from",     "there",   "will",    "be",        "a",       "new",      "list",
    "of",      "users",   "who",      "cannot",  "come",    "but",       "send",    "their",    "regards",
    "please",  "check",   "whether",  "it",      "works",   "on",        "your",    "machine",  "too",
    "disk",    "space",   "is",       "running", "low",     "again",     "so",      "old",      "messages",
    "are",     "purged",  "after",    "thirty",  "days",    "weather",   "cold",    "snow",     "harbour",
    "ferry",   "late",    "train",    "coffee",  "waffles", "jam",       "program", "compiler", "memory",
    "segment", "pointer", "far",      "near",    "stack",   "interrupt", "driver",  "printer",  "serial",
    "port",    "config",  "batch",    "path",
};
constexpr std::string_view MONTHS[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr std::string_view DAYS[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
constexpr std::string_view MAILERS[] = {"Elm 2.4 PL25", "PCElm 2.1", "Waffle 1.65", "Pine 3.96",
                                        "UUPC/extended 1.12"};
constexpr std::string_view UUE = "!\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_";

std::string address(Random& random, std::string_view name)
{
    std::string user;
    for (char c : name.substr(0, name.find(' ')))
        user += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return std::string(name) + " <" + user + "@" + std::string(random.pick(DOMAINS)) + ">";
}

std::string date(Random& random)
{
    char text[64];
    std::snprintf(text, sizeof text, "%s, %d %s %d %02d:%02d:%02d +0100",
                  std::string(random.pick(DAYS)).c_str(), random.between(1, 28),
                  std::string(random.pick(MONTHS)).c_str(), random.between(1993, 1999), random.below(24),
                  random.below(60), random.below(60));
    return text;
}

// A line of words, wrapped near `width` columns.
std::string words(Random& random, int width)
{
    std::string line;
    while (static_cast<int>(line.size()) < width) {
        if (!line.empty()) line += ' ';
        line += random.pick(WORDS);
        if (random.chance(6)) line += random.chance(50) ? "," : ".";
    }
    line[0] = static_cast<char>(line[0] >= 'a' && line[0] <= 'z' ? line[0] - 'a' + 'A' : line[0]);
    return line;
}

void message(Random& random, std::string& out)
{
    std::string_view from = random.pick(NAMES);
    std::string_view to = random.pick(NAMES);
    out += "\x01\x01\x01\x01\n";
    for (int hop = random.between(0, 4); hop > 0; --hop)
        out += "Received: from " + std::string(random.pick(DOMAINS)) + " by " +
               std::string(random.pick(DOMAINS)) + "; " + date(random) + "\n";
    out += "From: " + address(random, from) + "\n";
    out += "To: " + address(random, to) + "\n";
    if (random.chance(20)) out += "Cc: " + address(random, random.pick(NAMES)) + "\n";
    bool reply = random.chance(40);
    out += std::string("Subject: ") + (reply ? "Re: " : "") + words(random, random.between(10, 40)) + "\n";
    out += "Date: " + date(random) + "\n";
    out += "Message-ID: <" + std::to_string(random.next() % 1000000000u) + "@" +
           std::string(random.pick(DOMAINS)) + ">\n";
    if (random.chance(50)) out += "X-Mailer: " + std::string(random.pick(MAILERS)) + "\n";
    out += "\n";

    if (reply) {
        out += std::string(to.substr(0, to.find(' '))) + " wrote:\n";
        for (int n = random.between(1, 12); n > 0; --n)
            out += "> " + words(random, random.between(30, 70)) + "\n";
        out += "\n";
    }
    // Most notes are short, a few are long.
    int paragraphs = random.chance(85) ? random.between(1, 4) : random.between(5, 40);
    for (; paragraphs > 0; --paragraphs) {
        for (int n = random.between(1, 8); n > 0; --n) out += words(random, random.between(40, 72)) + "\n";
        out += "\n";
    }
    if (random.chance(5)) {
        out += "begin 644 " + std::string(random.pick(WORDS)) + ".zip\n";
        for (int n = random.between(20, 2000); n > 0; --n) {
            out += 'M';
            for (int i = 0; i < 60; ++i) out += UUE[static_cast<std::size_t>(random.below(64))];
            out += '\n';
        }
        out += "`\nend\n";
    }
    out += "-- \n" + std::string(from) + "\n";
}

// A message of short lines, about 35 bytes each.
void short_message(Random& random, std::string& out)
{
    out += "\x01\x01\x01\x01\n";
    for (int n = random.between(3, 30); n > 0; --n) out += words(random, random.between(28, 42)) + "\n";
}

// A message of one word, after its delimiter line.
void word_message(Random& random, std::string& out)
{
    constexpr std::string_view SHORT_WORDS[] = {"ok",  "yes", "no", "hi",  "bye",  "thx",  "ack", "nak",
                                                "see", "you", "at", "ten", "fine", "sure", "cu",  "lol"};
    out += "\x01\x01\x01\x01\n";
    out += random.pick(SHORT_WORDS);
    out += '\n';
}

// The start of a message of one line, and words for the line.
void line_message(Random& random, std::string& out, bool first)
{
    if (first) out += "\x01\x01\x01\x01\n";
    out += words(random, 4000);
    out += ' ';
}

}  // namespace

int main(int argc, char** argv)
{
    enum class Kind { mail, short_lines, runs, line } kind = Kind::mail;
    if (argc > 1 && argv[1][0] == '-') {
        std::string_view option = argv[1];
        if (option == "--short")
            kind = Kind::short_lines;
        else if (option == "--runs")
            kind = Kind::runs;
        else if (option == "--line")
            kind = Kind::line;
        else
            argc = 0;
        --argc;
        ++argv;
    }
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: make_mailbox [--short | --runs | --line] SIZE OUTPUT [SEED]\n");
        return 2;
    }
    const std::uint64_t size = std::strtoull(argv[1], nullptr, 10);
    Random random{argc == 4 ? std::strtoull(argv[3], nullptr, 10) : 19970303u};
    std::FILE* file = std::fopen(argv[2], "wb");
    if (!file) {
        std::perror(argv[2]);
        return 1;
    }
    std::uint64_t written = 0;
    std::string piece;
    while (written < size) {
        piece.clear();
        switch (kind) {
        case Kind::mail: message(random, piece); break;
        case Kind::short_lines: short_message(random, piece); break;
        case Kind::runs: word_message(random, piece); break;
        case Kind::line: line_message(random, piece, written == 0); break;
        }
        std::uint64_t left = size - written;
        if (kind == Kind::line && piece.size() >= left) {
            // The line ends with the mailbox.
            piece.resize(left - 1);
            piece += '\n';
        } else if (piece.size() > left) {
            // The last message is cut to fit.  A cut inside its delimiter
            // line would leave a delimiter line at the end, which no round
            // trip keeps, so that remainder becomes a short text line.
            if (left < 6)
                piece = std::string(left - 1, 'x') + "\n";
            else
                piece.resize(left);
        }
        std::fwrite(piece.data(), 1, piece.size(), file);
        written += piece.size();
    }
    if (std::fclose(file) != 0) {
        std::perror(argv[2]);
        return 1;
    }
    return 0;
}
