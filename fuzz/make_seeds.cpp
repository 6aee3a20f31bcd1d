// make_seeds FOLDER: writes the seed inputs of every fuzz target into
// FOLDER, which is made anew: each input of the catalogue's conversion and
// stream-mode tables as a file of its own.  Every target gets every seed:
// a Waffle case is an Elm input of interest too.

#include "catalogue/conversions.hpp"
#include "catalogue/stream_modes.hpp"
#include "hex_bytes.hpp"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace {

std::filesystem::path folder;
std::set<std::string> written;

// One seed; the same bytes are written once.
void seed(const std::string& name, const char* hex)
{
    std::string data = test::bytes(hex);
    if (!written.insert(data).second) return;
    std::ofstream(folder / name, std::ios::binary) << data;
}

template <class Rows, class Input>
void seeds_of(const char* table, const Rows& rows, Input input)
{
    int n = 0;
    for (const auto& row : rows) seed(std::string(table) + "-" + std::to_string(n++), input(row));
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        (void)std::fprintf(stderr, "usage: make_seeds FOLDER\n");
        return 2;
    }
    folder = argv[1];
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    auto input = [](const cases::Case& row) { return row.input; };
    seeds_of("tolvane-new", cases::TOLVANE_NEW, input);
    seeds_of("tolvane-existing", cases::TOLVANE_EXISTING, input);
    seeds_of("merisk", cases::MERISK, input);
    seeds_of("read", catalogue::READ_CASES, [](const catalogue::ReadCase& row) { return row.stored; });
    seeds_of("write", catalogue::WRITE_CASES, [](const catalogue::WriteCase& row) { return row.handed; });
    return 0;
}
