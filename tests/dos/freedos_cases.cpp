// freedos_cases BOOT.IMG TOLVANE.COM MERISK.COM RUN.COM
// freedos_cases --package ZIP BOOT.IMG RUN.COM
// freedos_cases --session [--instruction-clock] [--floppy IMAGE] [--console LOG] BOOT.IMG FOLDER BATCH
//
// What only a real DOS kernel shows, through the DOS programs in one
// FreeDOS session in QEMU: the catalogue's outputs on full disks and on a
// write-protected disk (catalogue/real_dos_cases.hpp).
//
// With --package, the FreeDOS package ZIP is unpacked into C:\FDOS, as
// FreeDOS's package tool installs it, and its programs are run from
// C:\FDOS\BIN on a small mailbox.  With --session, FOLDER is C: of one
// session that runs the batch file BATCH there (the DOS benchmark, the
// checks of the DOS packages and of the commands their documents name),
// with --instruction-clock on a guest clock that counts instructions, with
// --floppy a copy of the disk image IMAGE as B:, and with --console the
// session's console kept in the file LOG.

#include "catalogue/check.hpp"
#include "catalogue/layout.hpp"
#include "catalogue/real_dos_cases.hpp"
#include "dos_sessions.hpp"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Runs `cases` through `runner` and says what differs; the status of the
// test.  The scratch folder goes when nothing does.
int run_cases(dos::SessionRunner& runner, const std::vector<catalogue::Case>& cases, const fs::path& scratch)
{
    std::vector<std::string> differences = catalogue::run_and_compare(runner, cases);
    for (const auto& difference : differences) std::printf("FAILED %s\n", difference.c_str());
    std::printf("freedos: %zu runs, %zu differences\n", cases.size(), differences.size());
    if (differences.empty()) fs::remove_all(scratch);
    return differences.empty() ? 0 : 1;
}

// The disks beside C:: B: a write-protected floppy, D: and E: hard disks
// with 10240 bytes free.
int run_real_dos_cases(const char* boot_image, const char* tolvane, const char* merisk, const char* run)
{
    if (dos::skip_without_boot_image(boot_image)) return dos::SKIPPED;
    fs::path scratch = dos::make_scratch("freedos-cases-");
    fs::path c = scratch / "c";
    for (const char* program : {tolvane, merisk, run})
        fs::copy_file(program, c / fs::path(program).filename());
    for (const char* drive : {"b", "d", "e"}) fs::create_directory(scratch / drive);
    dos::FreedosRunner runner(
        {.boot_image = boot_image,
         .c_drive = c,
         .more = {{.folder = scratch / "b", .kind = dos::FreedosDrive::floppy, .write_protected = true},
                  {.folder = scratch / "d", .kind = dos::FreedosDrive::hard_disk, .free_bytes = 10240},
                  {.folder = scratch / "e", .kind = dos::FreedosDrive::hard_disk, .free_bytes = 10240}},
         // A program that asks "Abort, Retry, Fail?" waits for ever: the
         // limit ends the session then.
         .time_limit_seconds = 60},
        "C:\\");
    return run_cases(runner, catalogue::real_dos_cases(), scratch);
}

// Whether `name` is a DOS file name: eight characters at most, then
// optionally a dot and three at most, of those DOS allows.
bool dos_name(std::string_view name)
{
    std::size_t dot = name.find('.');
    std::string_view base = name.substr(0, dot), extension = dot == name.npos ? "" : name.substr(dot + 1);
    if (base.empty() || base.size() > 8 || extension.size() > 3 || (dot != name.npos && extension.empty()))
        return false;
    for (std::string_view part : {base, extension})
        for (char c : part)
            if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                  std::string_view("!#$%&'()-@^_`{}~").find(c) != std::string_view::npos))
                return false;
    return true;
}

// The package: unpacked into C:\FDOS, every name a DOS name, the
// description and the programs where FreeDOS keeps them, and the programs
// converting a mailbox there and back.
int check_package(const char* zip, const char* boot_image, const char* run)
{
    if (dos::skip_without_boot_image(boot_image)) return dos::SKIPPED;
    fs::path scratch = dos::make_scratch("freedos-package-");
    fs::path c = scratch / "c", fdos = c / "FDOS";
    std::string unzip = "unzip -q '" + std::string(zip) + "' -d '" + fdos.string() + "'";
    if (std::system(unzip.c_str()) != 0) {
        std::printf("FAILED: cannot unpack %s\n", zip);
        return 1;
    }
    int faults = 0;
    auto fault = [&faults](const std::string& text) {
        std::printf("FAILED package: %s\n", text.c_str());
        ++faults;
    };
    // DOS names know no case: the package's may be in either.
    bool documented = false;
    std::optional<std::string> lsm;
    for (const auto& entry : fs::recursive_directory_iterator(fdos)) {
        std::string place = fs::relative(entry.path(), fdos).generic_string();
        if (!dos_name(entry.path().filename().string())) fault(place + " is no DOS name");
        std::string upper;
        for (char ch : place) upper += static_cast<char>(ch >= 'a' && ch <= 'z' ? ch - 'a' + 'A' : ch);
        documented = documented || (entry.is_regular_file() && upper.starts_with("DOC/TOLVANE/"));
        if (upper == "APPINFO/TOLVANE.LSM") lsm = catalogue::read_bytes(entry.path());
    }
    if (!documented) fault("no document in DOC/TOLVANE");
    if (!lsm)
        fault("no APPINFO/TOLVANE.LSM");
    else if (!lsm->starts_with("Begin3"))
        fault("APPINFO/TOLVANE.LSM does not start with Begin3");

    fs::copy_file(run, c / "RUN.COM");
    const std::string elm =
        "\1\1\1\1\nFrom: Ingrid Halvorsen\nSubject: Spring outing\n\nThe ferry leaves at nine.\n"
        "\1\1\1\1\nFrom: Tomas Berg\nSubject: Re: Spring outing\n\nI will be there.\n";
    const std::string waffle =
        "\1\1\1\1From: Ingrid Halvorsen\r\nSubject: Spring outing\r\n\r\nThe ferry leaves at nine.\r\n"
        "\1\1\1\1From: Tomas Berg\r\nSubject: Re: Spring outing\r\n\r\nI will be there.\r\n\1\1\1\1";
    using catalogue::Prepared;
    const std::vector<catalogue::Case> cases = {
        {{"the package's program",
          catalogue::Program::tolvane,
          {"MAIL.ELM", "MAIL.WAF"},
          {{Prepared::file, "MAIL.ELM", elm}},
          {"MAIL.WAF"}},
         catalogue::DOS,
         0,
         catalogue::TOLVANE_BANNER + catalogue::success("MAIL.ELM", "MAIL.WAF"),
         {},
         {{"MAIL.WAF", waffle}}},
        {{"the package's program",
          catalogue::Program::merisk,
          {"MAIL.WAF", "BACK.ELM"},
          {{Prepared::file, "MAIL.WAF", waffle}},
          {"BACK.ELM"}},
         catalogue::DOS,
         0,
         catalogue::MERISK_BANNER + catalogue::success("MAIL.WAF", "BACK.ELM"),
         {},
         {{"BACK.ELM", elm}}},
    };
    dos::FreedosRunner runner({.boot_image = boot_image, .c_drive = c, .time_limit_seconds = 60},
                              "C:\\FDOS\\BIN\\");
    int status = run_cases(runner, cases, scratch);
    return faults == 0 ? status : 1;
}

// One session of --session: the options, then BOOT.IMG FOLDER BATCH.
int run_session(int argc, char** argv)
{
    dos::FreedosSession session{.time_limit_seconds = 1800};
    int at = 0;
    for (; at < argc && std::string_view(argv[at]).starts_with("--"); ++at) {
        std::string_view option = argv[at];
        if (option == "--instruction-clock")
            session.instruction_clock = true;
        else if (option == "--floppy" && at + 1 < argc)
            session.more.push_back({.image = argv[++at], .kind = dos::FreedosDrive::floppy});
        else if (option == "--console" && at + 1 < argc)
            session.serial_log = argv[++at];
        else
            return 2;
    }
    if (argc - at != 3) return 2;
    if (dos::skip_without_boot_image(argv[at])) return dos::SKIPPED;
    session.boot_image = argv[at];
    session.c_drive = argv[at + 1];
    session.batch = argv[at + 2];
    return dos::run_freedos_session(session) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string_view mode = argc > 1 ? argv[1] : "";
    if (argc == 5 && mode == "--package") return check_package(argv[2], argv[3], argv[4]);
    int status = 2;
    if (mode == "--session" && (status = run_session(argc - 2, argv + 2)) != 2) return status;
    if (argc == 5 && !mode.starts_with("--")) return run_real_dos_cases(argv[1], argv[2], argv[3], argv[4]);
    std::fprintf(stderr,
                 "usage: freedos_cases BOOT.IMG TOLVANE.COM MERISK.COM RUN.COM\n"
                 "       freedos_cases --package ZIP BOOT.IMG RUN.COM\n"
                 "       freedos_cases --session [--instruction-clock] [--floppy IMAGE] [--console LOG]\n"
                 "                     BOOT.IMG FOLDER BATCH\n");
    return 2;
}
