// make_seeds TABLE FOLDER: writes each row of the seed table as a file of
// its own into FOLDER, which is made anew.  A row is a name, a colon and
// bytes in hexadecimal; "01*4" stands for four bytes 0x01.  Lines that are
// empty or begin with '#' are skipped.

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// A number of the given base that fills `word`, or -1.
long whole_number(const std::string& word, int base)
{
    if (word.empty()) return -1;
    char* end = nullptr;
    long value = std::strtol(word.c_str(), &end, base);
    return *end == '\0' && value >= 0 ? value : -1;
}

bool parse_bytes(const std::string& hex, std::string& out)
{
    std::istringstream words(hex);
    std::string word;
    while (words >> word) {
        std::size_t star = word.find('*');
        long value = whole_number(word.substr(0, star), 16);
        long times = star == std::string::npos ? 1 : whole_number(word.substr(star + 1), 10);
        if (value < 0 || value > 0xFF || times < 0) return false;
        out.append(static_cast<std::size_t>(times), static_cast<char>(value));
    }
    return true;
}

// A file name from a row name: letters and digits, the rest as '-'.
std::string file_name(const std::string& name)
{
    std::string out;
    for (char c : name) out += std::isalnum(static_cast<unsigned char>(c)) ? c : '-';
    return out;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        (void)std::fprintf(stderr, "usage: make_seeds TABLE FOLDER\n");
        return 2;
    }
    std::ifstream table(argv[1]);
    if (!table) {
        (void)std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    std::filesystem::path folder = argv[2];
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::string line;
    for (int number = 1; std::getline(table, line); ++number) {
        if (line.empty() || line[0] == '#') continue;
        std::size_t colon = line.find(':');
        std::string data;
        std::filesystem::path seed = folder / file_name(line.substr(0, colon));
        if (colon == std::string::npos || !parse_bytes(line.substr(colon + 1), data) ||
            std::filesystem::exists(seed)) {
            (void)std::fprintf(stderr, "%s:%d: not a row with a new name: %s\n", argv[1], number,
                               line.c_str());
            return 1;
        }
        std::ofstream(seed, std::ios::binary) << data;
    }
    return 0;
}
