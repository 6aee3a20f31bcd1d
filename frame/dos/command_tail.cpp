#include "command_tail.hpp"

namespace platform::dos {

namespace {

// COMMAND.COM ends the tail with a CR, which parts words as a blank does.
bool parts_words(char byte) { return byte == ' ' || byte == '\t' || byte == '\r'; }

}  // namespace

int split_command_tail(const volatile unsigned char* tail, char* program_name, CommandLine& line)
{
    std::size_t length = tail[0] < TAIL_SIZE ? tail[0] : TAIL_SIZE;
    for (std::size_t i = 0; i < length; ++i) line.text[i] = static_cast<char>(tail[1 + i]);
    line.text[length] = '\0';
    int count = 0;
    line.arguments[count++] = program_name;
    for (std::size_t i = 0; i < length;) {
        while (i < length && parts_words(line.text[i])) line.text[i++] = '\0';
        if (i == length) break;
        line.arguments[count++] = &line.text[i];
        while (i < length && !parts_words(line.text[i])) ++i;
    }
    line.arguments[count] = nullptr;
    return count;
}

}  // namespace platform::dos
