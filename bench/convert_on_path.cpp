// convert_on_path: tolvane's or merisk's conversion on a fast path that the
// command line names, for the benchmark, which times and counts every path
// the processor has.  The programs themselves take no options and always
// take the best path; this calls the frame as a function, as the tests do,
// with the programs' own profiles, and prints nothing.
//
//   convert_on_path --paths                         the paths this processor
//                                                   has, best first, a name a line
//   convert_on_path PATH PROGRAM INPATH OUTPATH     PROGRAM: tolvane or merisk;
//                                                   status 0 after a success
//
// Paths are known by their names (name_of), so a new path needs nothing
// here.

#include "merisk_profile.hpp"
#include "tolvane_profile.hpp"

#include <cstdio>
#include <string_view>

namespace {

int usage()
{
    std::fputs("usage: convert_on_path --paths | PATH tolvane|merisk INPATH OUTPATH\n", stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::string_view(argv[1]) == "--paths") {
        for (FastPath path : EVERY_FAST_PATH)
            if (can_take(path)) std::printf("%s\n", name_of(path));
        return 0;
    }
    if (argc != 5) return usage();
    const FastPath* path = nullptr;
    for (const FastPath& each : EVERY_FAST_PATH)
        if (argv[1] == std::string_view(name_of(each))) path = &each;
    if (path == nullptr || !can_take(*path)) {
        std::fprintf(stderr, "convert_on_path: this processor has no path %s\n", argv[1]);
        return 2;
    }
    const std::string_view program = argv[2];
    const ConverterProfile* profile = program == "tolvane"  ? &TOLVANE_PROFILE
                                      : program == "merisk" ? &MERISK_PROFILE
                                                            : nullptr;
    if (profile == nullptr) return usage();
    const char* const arguments[] = {profile->command_name, argv[3], argv[4]};
    return convert(*profile, 3, arguments, DEFAULT_BLOCK_SIZE, *path) == Outcome::success ? 0 : 1;
}
