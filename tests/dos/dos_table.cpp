// dos_table DOSBOX-RUN TOLVANE.COM MERISK.COM RUN.COM
// dos_table --freedos BOOT.IMG TOLVANE.COM MERISK.COM RUN.COM
//
// Runs the catalogue that every host runs through the DOS programs, in one
// headless DOSBox session set up by DOSBOX-RUN (tests/dos/dosbox-run), or
// with --freedos in one FreeDOS session in QEMU booted from BOOT.IMG
// (dos_sessions.hpp), and compares what each run left with the catalogue.

#include "catalogue/check.hpp"
#include "dos_sessions.hpp"
#include "support.hpp"

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace fs = std::filesystem;

int main(int argc, char** argv)
{
    bool freedos = argc > 1 && std::string_view(argv[1]) == "--freedos";
    argc -= freedos;
    argv += freedos;
    if (argc != 5) {
        (void)std::fprintf(
            stderr, "usage: dos_table {DOSBOX-RUN | --freedos BOOT.IMG} TOLVANE.COM MERISK.COM RUN.COM\n");
        return 2;
    }
    if (freedos && dos::skip_without_boot_image(argv[1])) return dos::SKIPPED;
    // The DOSBox session runs as another user when we are root.
    if (std::string why = test::why_no_other_user(); !freedos && !why.empty()) {
        (void)std::printf("DOSBox skipped: %s\n", why.c_str());
        return dos::SKIPPED;
    }
    fs::path scratch = dos::make_scratch("dos-table-");
    fs::path drive = scratch / "c";
    for (int i = 2; i <= 4; ++i) fs::copy_file(argv[i], drive / fs::path(argv[i]).filename());

    std::unique_ptr<dos::SessionRunner> runner;
    if (freedos)
        runner = std::make_unique<dos::FreedosRunner>(
            dos::FreedosSession{.boot_image = argv[1], .c_drive = drive}, "C:\\");
    else
        runner = std::make_unique<dos::DosboxRunner>(drive, argv[1]);
    auto cases = catalogue::cases_for(catalogue::DOS);
    std::vector<std::string> differences = catalogue::run_and_compare(*runner, cases);
    for (const auto& difference : differences) std::printf("FAILED %s\n", difference.c_str());
    std::printf("%s: %zu runs, %zu differences\n", freedos ? "FreeDOS" : "DOSBox", cases.size(),
                differences.size());
    if (differences.empty()) fs::remove_all(scratch);
    return differences.empty() ? 0 : 1;
}
