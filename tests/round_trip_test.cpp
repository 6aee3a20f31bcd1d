// Round trips between the two forms, over generated mailboxes.  Each
// failure names the seed and the case, so that it can be run again.

#include "mailbox_support.hpp"
#include "merisk_profile.hpp"
#include "support.hpp"
#include "tolvane_profile.hpp"

#include <gtest/gtest.h>

#include <random>

namespace {

constexpr unsigned SEED = 20261222;
constexpr int CASES = 3000;

// One conversion in this process, as the programs do it, into a new output.
std::string convert(const ConverterProfile& profile, const std::string& input)
{
    static test::ScratchDir dir;
    std::optional<std::string> appended = support::convert(profile, input, nullptr, dir / "in", dir / "out");
    EXPECT_TRUE(appended) << "the conversion's files open and close";
    return appended.value_or("");
}

std::string tolvane(const std::string& elm) { return convert(TOLVANE_PROFILE, elm); }
std::string merisk(const std::string& waffle) { return convert(MERISK_PROFILE, waffle); }

// Bytes of message text: mostly letters and line ends, some 8-bit and
// control bytes, never the control-A, CR or 0x1A that the forms reserve.
char text_byte(std::mt19937& random)
{
    static const std::string common = "abcdefghij KLMNOP:<>@.\n\n\n";
    unsigned pick = random() % 100;
    if (pick < 90) return common[random() % common.size()];
    for (;;) {
        auto c = static_cast<unsigned char>(random());
        if (c != 0x01 && c != 0x0D && c != 0x1A) return static_cast<char>(c);
    }
}

// An Elm mailbox in its plain form: every message has one delimiter line
// of four control-A bytes before it, and none begins with an empty line.
std::string plain_elm_mailbox(std::mt19937& random)
{
    std::string mailbox;
    int messages = static_cast<int>(random() % 6);
    for (int m = 0; m < messages; ++m) {
        mailbox += "\x01\x01\x01\x01\n";
        std::size_t length = 1 + random() % (random() % 4 == 0 ? 1500 : 80);
        char first;
        while ((first = text_byte(random)) == '\n') {
        }
        mailbox += first;
        for (std::size_t i = 1; i < length; ++i) mailbox += text_byte(random);
    }
    return mailbox;
}

// An Elm mailbox with runs of any length anywhere, delimiter lines in a
// row and empty lines after them, but no CR or 0x1A, and not ending in a
// delimiter line.
std::string loose_elm_mailbox(std::mt19937& random)
{
    std::string mailbox;
    std::size_t length = random() % (random() % 4 == 0 ? 2000 : 60);
    for (std::size_t i = 0; i < length; ++i) {
        unsigned pick = random() % 10;
        if (pick == 0)
            mailbox.append(1 + random() % 6, '\x01');
        else if (pick == 1)
            mailbox += '\n';
        else
            mailbox += text_byte(random);
    }
    return support::without_closing_delimiter(mailbox);
}

TEST(RoundTrip, PlainElmMailboxComesBackUnchanged)
{
    std::mt19937 random(SEED);
    for (int n = 0; n < CASES; ++n) {
        std::string elm = plain_elm_mailbox(random);
        std::string back = merisk(tolvane(elm));
        ASSERT_EQ(test::show(back), test::show(elm)) << "seed " << SEED << ", case " << n;
    }
}

TEST(RoundTrip, WaffleMailboxWrittenByTolvaneComesBackUnchanged)
{
    std::mt19937 random(SEED + 1);
    for (int n = 0; n < CASES; ++n) {
        std::string elm = loose_elm_mailbox(random);
        std::string waffle = tolvane(elm);
        std::string back = tolvane(merisk(waffle));
        ASSERT_EQ(test::show(back), test::show(waffle))
            << "seed " << SEED + 1 << ", case " << n << "\nelm: " << test::show(elm);
    }
}

// What does not survive, and why: these are the forms, not faults.
TEST(RoundTrip, WhatChangesOnTheWay)
{
    struct Row {
        const char* why;
        const char* elm;
        const char* after;  // merisk of tolvane of `elm`
    };
    const Row rows[] = {
        {"delimiter lines in a row join into one run", "01*4 0A 01*4 0A 41", "01*8 0A 41"},
        {"empty lines after a delimiter line go", "01*4 0A 0A 0A 41", "01*4 0A 41"},
        {"a closing delimiter line goes with the final run", "01*4 0A 41 0A 01*4 0A", "01*4 0A 41 0A"},
        {"a CR before LF goes", "01*4 0A 41 0D 0A", "01*4 0A 41 0A"},
        {"a 0x1A ends the Waffle file", "01*4 0A 41 1A 42", "01*4 0A 41"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(test::show(merisk(tolvane(test::bytes(row.elm)))), test::show(test::bytes(row.after)))
            << row.why;
}

}  // namespace
