// The DOS start-up's arguments, split from command tails as DOS leaves
// them at 80h of the program segment prefix: the words against the text,
// up to the longest tail, 127 bytes of 64 one-letter words, whose list
// with its null end must fit.

#include "command_tail.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace {

using platform::dos::CommandLine;
using platform::dos::split_command_tail;

// The bytes from 80h on: the length, the text, and after it what lies
// beyond, the start of a program image, which a read past the tail would
// take for more words.
struct Prefix {
    unsigned char bytes[256];
};

Prefix prefix_of(unsigned length, std::string_view text)
{
    Prefix prefix;
    std::memset(prefix.bytes, 'X', sizeof prefix.bytes);
    prefix.bytes[0] = static_cast<unsigned char>(length);
    std::memcpy(prefix.bytes + 1, text.data(), text.size());
    return prefix;
}

// The line, and after it a pointer on which the list's null end lands
// when the list is one entry short.
struct Guarded {
    CommandLine line;
    char* after;
};
static_assert(offsetof(Guarded, after) == sizeof(CommandLine));

// The words after the program's name, each ended by a '|'.
std::string words_of(char* const* arguments, int count)
{
    std::string words;
    for (int i = 1; i < count; ++i) words += std::string(arguments[i]) + "|";
    return words;
}

// 64 one-letter words, 127 bytes with the blanks between them.
constexpr std::string_view LONGEST =
    "0 1 2 3 4 5 6 7 8 9 A B C D E F G H I J K L M N O P Q R S T U V W X Y Z a b c d e f g h i j k l m n o p "
    "q r s t u v w x y "
    "z ! #";
constexpr const char* LONGEST_WORDS =
    "0|1|2|3|4|5|6|7|8|9|A|B|C|D|E|F|G|H|I|J|K|L|M|N|O|P|Q|R|S|T|U|V|W|X|Y|Z|a|b|c|d|e|f|g|h|i|j|k|l|m|n|o|p|"
    "q|r|s|t|"
    "u|v|w|x|y|z|!|#|";

struct Row {
    const char* label;
    unsigned length;  // the byte at 80h
    int count;        // of the arguments, the program's name among them
    std::string_view text;
    const char* words;
};

const Row ROWS[] = {
    {"an empty tail", 0, 1, "\r", ""},
    {"two words", 7, 3, " IN OUT\r", "IN|OUT|"},
    {"blanks and tabs", 13, 3, "\t IN  \t OUT \t\r", "IN|OUT|"},
    {"a CR inside the count parts words", 4, 3, " A\rB\r", "A|B|"},
    {"the count ends the text", 3, 2, " IN OUT\r", "IN|"},
    {"names as DOS writes them", 26, 3, " C:\\MAIL\\IN.ELM ..\\OUT.WAF\r", "C:\\MAIL\\IN.ELM|..\\OUT.WAF|"},
    {"the longest tail", 127, 65, LONGEST, LONGEST_WORDS},
    {"a count past the prefix's end", 255, 65, LONGEST, LONGEST_WORDS},
    {"a count of 128", 128, 65, LONGEST, LONGEST_WORDS},
};

TEST(CommandTail, Words)
{
    char program_name[] = "";
    for (const Row& row : ROWS) {
        SCOPED_TRACE(row.label);
        Prefix prefix = prefix_of(row.length, row.text);
        Guarded guarded;
        std::memset(&guarded.line, 'Z', sizeof guarded.line);
        char untouched = 0;
        guarded.after = &untouched;

        int count = split_command_tail(prefix.bytes, program_name, guarded.line);
        EXPECT_EQ(count, row.count);
        EXPECT_EQ(guarded.after, &untouched) << "the list's end was written past the list";
        if (count != row.count) continue;
        EXPECT_EQ(guarded.line.arguments[0], program_name);
        EXPECT_EQ(words_of(guarded.line.arguments, count), row.words);
        EXPECT_EQ(guarded.line.arguments[count], nullptr);
    }
}

}  // namespace
