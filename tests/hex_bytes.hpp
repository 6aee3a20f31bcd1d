// Byte strings written as the test tables write them: "41 0D 0A" gives
// those three bytes, "01*300" gives 300 bytes 0x01, and "0D0A*3" gives
// the two bytes 0D 0A three times over (a word of several bytes,
// repeated, for the rows whose output alternates, such as the CR LF of a
// text stream for every LF).
#pragma once

#include <cstddef>
#include <sstream>
#include <string>
#include <string_view>

namespace test {

inline std::string bytes(std::string_view hex)
{
    std::string out;
    std::istringstream words{std::string(hex)};
    std::string word;
    while (words >> word) {
        std::size_t star = word.find('*');
        std::string digits = word.substr(0, star);
        std::string unit;
        for (std::size_t at = 0; at < digits.size(); at += 2)
            unit += static_cast<char>(std::stoi(digits.substr(at, 2), nullptr, 16));
        std::size_t times = star == std::string::npos ? 1 : std::stoul(word.substr(star + 1));
        for (std::size_t i = 0; i < times; ++i) out += unit;
    }
    return out;
}

}  // namespace test
