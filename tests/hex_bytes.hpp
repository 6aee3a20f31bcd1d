// Byte strings written as the test tables write them: "41 0D 0A" gives
// those three bytes, "01*300" gives 300 bytes 0x01.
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
        int value = std::stoi(word.substr(0, star), nullptr, 16);
        std::size_t times = star == std::string::npos ? 1 : std::stoul(word.substr(star + 1));
        out.append(times, static_cast<char>(value));
    }
    return out;
}

}  // namespace test
