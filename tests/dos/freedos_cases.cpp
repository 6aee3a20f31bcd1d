// freedos_cases BOOT.IMG TOLVANE.COM MERISK.COM RUN.COM
// freedos_cases --package ZIP BOOT.IMG RUN.COM
// freedos_cases --session [--instruction-clock] BOOT.IMG FOLDER BATCH
//
// What only a real DOS kernel shows, through the DOS programs in one
// FreeDOS session in QEMU: an output on a full disk, on a write-protected
// disk, and with the read-only attribute.  Each case runs through RUN.COM,
// which keeps its console texts and status in files, and is checked
// against bytes written out here.
//
// With --package, the FreeDOS package ZIP is unpacked into C:\FDOS, as
// FreeDOS's package tool installs it, and its programs are run from
// C:\FDOS\BIN on a small mailbox.  With --session, FOLDER is C: of one
// session that runs the batch file BATCH there (the DOS benchmark), with
// --instruction-clock on a guest clock that counts instructions.

#include "freedos_session.hpp"
#include "hex_bytes.hpp"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string TOLVANE_BANNER =
    "Tolvane 1.0 - Convert Elm mailbox files for use with Waffle 1.65.\r\n"
    "Ported from MS-DOS; the mailbox bytes stay exactly as they were.\r\n\r\n";
const std::string MERISK_BANNER =
    "Merisk 1.0 - Convert Waffle 1.65 mailbox files for use with Elm or PCElm.\r\n"
    "Ported from MS-DOS; the mailbox bytes stay exactly as they were.\r\n\r\n";

// A run of a program in the session, from C:\, and what it must leave.
// Files are named by their place under the session's folder, "c/OUT" for
// C:\OUT; no bytes means no file.
struct Row {
    std::string label;
    std::string command;
    std::string out, err;
    int status;
    std::vector<std::pair<std::string, std::optional<std::string>>> files;
};

void put(const fs::path& path, std::string_view data)
{
    std::ofstream(path, std::ios::binary).write(data.data(), static_cast<std::streamsize>(data.size()));
}

std::optional<std::string> contents(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string{std::istreambuf_iterator<char>(in), {}};
}

// How `got` differs from `want`, in words and bytes; empty when it does not.
std::string difference(const std::optional<std::string>& got, const std::optional<std::string>& want)
{
    if (got == want) return "";
    if (!got || !want) return got ? "is there, and should not be" : "is missing";
    std::size_t at = 0;
    while (at < got->size() && at < want->size() && (*got)[at] == (*want)[at]) ++at;
    auto hex = [at](const std::string& data) {
        std::string text;
        char piece[4];
        for (std::size_t i = at; i < data.size() && i < at + 16; ++i) {
            std::snprintf(piece, sizeof piece, " %02X", static_cast<unsigned char>(data[i]));
            text += piece;
        }
        return text.empty() ? " (its end)" : text;
    };
    return "holds " + std::to_string(got->size()) + " bytes, not " + std::to_string(want->size()) +
           "; from byte " + std::to_string(at) + ":" + hex(*got) + " instead of" + hex(*want);
}

// Runs the rows in one session, from the session's C:, and checks them;
// the status of the test.  The rows name files from `scratch`, which holds
// the drives' folders.
int run_rows(dos::FreedosSession session, const fs::path& scratch, const std::vector<Row>& rows)
{
    std::string batch = "@ECHO OFF\r\n";
    for (std::size_t i = 0; i < rows.size(); ++i) {
        std::string n = std::to_string(i);
        batch += "ECHO case " + n + ": " + rows[i].label + "\r\n";
        batch += "RUN.COM C" + n + " E" + n + " S" + n + " " + rows[i].command + "\r\n";
    }
    put(session.c_drive / "CASES.BAT", batch);
    session.batch = "CASES.BAT";
    session.serial_log = scratch / "console.log";
    bool ended = dos::run_freedos_session(session);

    int passed = 0, failed = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        std::string n = std::to_string(i);
        std::vector<std::string> problems;
        std::string status = contents(session.c_drive / ("S" + n)).value_or("(none)");
        status = status.substr(0, status.find(' '));  // the clock ticks follow
        if (status != std::to_string(row.status)) problems.push_back("status " + status);
        std::string out = difference(contents(session.c_drive / ("C" + n)), row.out);
        if (!out.empty()) problems.push_back("standard output " + out);
        std::string err = difference(contents(session.c_drive / ("E" + n)), row.err);
        if (!err.empty()) problems.push_back("standard error " + err);
        for (const auto& [name, want] : row.files) {
            std::string file = difference(contents(scratch / name), want);
            if (!file.empty()) problems.push_back(name + " " + file);
        }
        if (problems.empty()) {
            ++passed;
            continue;
        }
        ++failed;
        std::printf("FAILED %s (%s):\n", row.label.c_str(), row.command.c_str());
        for (const std::string& problem : problems) std::printf("    %s\n", problem.c_str());
    }
    if (!ended)
        std::printf("FreeDOS did not end cleanly within its time (console: %s)\n",
                    session.serial_log.string().c_str());
    std::printf("freedos: %d passed, %d failed\n", passed, failed);
    bool clean = failed == 0 && ended;
    if (clean) fs::remove_all(scratch);
    return clean ? 0 : 1;
}

fs::path make_scratch(const char* name)
{
    fs::path scratch = fs::temp_directory_path() / (name + std::to_string(::getpid()));
    fs::remove_all(scratch);
    fs::create_directories(scratch / "c");
    return scratch;
}

// The faults, for both programs.  D: and E: are hard disks with 10240
// bytes free, one for each program; a conversion that would write more
// fills its disk: the bytes up to there land, as a clean run would have
// written them, and the close fails.  B: is a write-protected floppy.
int run_faults(const char* boot_image, const char* tolvane, const char* merisk, const char* run)
{
    if (dos::skip_without_boot_image(boot_image)) return dos::SKIPPED;
    fs::path scratch = make_scratch("freedos-cases-");
    fs::path c = scratch / "c";
    for (const char* program : {tolvane, merisk, run})
        fs::copy_file(program, c / fs::path(program).filename());
    for (const char* drive : {"b", "d", "e"}) fs::create_directory(scratch / drive);

    put(c / "FULL.ELM", test::bytes("01*4 0A 48 69 0A 41*20000 0A"));
    put(c / "FULL.WAF", test::bytes("48 69 0D 0A 41*20000 0D 0A"));
    put(c / "MAIL.ELM", test::bytes("01*4 0A 41 0A"));
    put(c / "MAIL.WAF", test::bytes("01*4 41 0D 0A 01*4"));
    put(c / "RO.WAF", "old");
    put(c / "RO.ELM", "old");
    put(scratch / "b" / "OLD.WAF", "old");
    put(scratch / "b" / "OLD.ELM", "old");

    const std::string close_failed = "Problems trying to close files.\r\n\r\n";
    const std::string open_failed = "Problems trying to open output file.\r\n\r\n";
    std::vector<Row> rows = {
        {"tolvane: the output's disk fills",
         "TOLVANE.COM FULL.ELM D:FULL.WAF",
         TOLVANE_BANNER,
         close_failed,
         1,
         {{"d/FULL.WAF", test::bytes("01*4 48 69 0D 0A 41*10232")}}},
        {"merisk: the output's disk fills",
         "MERISK.COM FULL.WAF E:FULL.ELM",
         MERISK_BANNER,
         close_failed,
         1,
         {{"e/FULL.ELM", test::bytes("48 69 0A 41*10237")}}},
        {"tolvane: a new output on a write-protected disk",
         "TOLVANE.COM MAIL.ELM B:NEW.WAF",
         TOLVANE_BANNER,
         open_failed,
         1,
         {{"b/NEW.WAF", std::nullopt}}},
        {"merisk: a new output on a write-protected disk",
         "MERISK.COM MAIL.WAF B:NEW.ELM",
         MERISK_BANNER,
         open_failed,
         1,
         {{"b/NEW.ELM", std::nullopt}}},
        // DOS opens a file on a write-protected disk for writing; the
        // disk refuses the first write, so the close reports it.
        {"tolvane: an existing output on a write-protected disk",
         "TOLVANE.COM MAIL.ELM B:OLD.WAF",
         TOLVANE_BANNER,
         close_failed,
         1,
         {{"b/OLD.WAF", "old"}}},
        {"merisk: an existing output on a write-protected disk",
         "MERISK.COM MAIL.WAF B:OLD.ELM",
         MERISK_BANNER,
         close_failed,
         1,
         {{"b/OLD.ELM", "old"}}},
        {"tolvane: an output with the read-only attribute",
         "TOLVANE.COM MAIL.ELM RO.WAF",
         TOLVANE_BANNER,
         open_failed,
         1,
         {{"c/RO.WAF", "old"}}},
        {"merisk: an output with the read-only attribute",
         "MERISK.COM MAIL.WAF RO.ELM",
         MERISK_BANNER,
         open_failed,
         1,
         {{"c/RO.ELM", "old"}}},
    };
    dos::FreedosSession session{
        .boot_image = boot_image,
        .c_drive = c,
        .more = {{.folder = scratch / "b", .kind = dos::FreedosDrive::floppy, .write_protected = true},
                 {.folder = scratch / "d", .kind = dos::FreedosDrive::hard_disk, .free_bytes = 10240},
                 {.folder = scratch / "e", .kind = dos::FreedosDrive::hard_disk, .free_bytes = 10240}},
        .read_only = {"RO.WAF", "RO.ELM"},
        // A program that asks "Abort, Retry, Fail?" waits for ever: the
        // limit ends the session then.
        .time_limit_seconds = 60,
    };
    return run_rows(session, scratch, rows);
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
    fs::path scratch = make_scratch("freedos-package-");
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
        if (upper == "APPINFO/TOLVANE.LSM") lsm = contents(entry.path());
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
    put(c / "MAIL.ELM", elm);
    std::vector<Row> rows = {
        {"the package's tolvane",
         "C:\\FDOS\\BIN\\TOLVANE.COM MAIL.ELM MAIL.WAF",
         TOLVANE_BANNER + "Successful conversion of MAIL.ELM to MAIL.WAF.\r\n\r\n",
         "",
         0,
         {{"c/MAIL.WAF",
           "\1\1\1\1From: Ingrid Halvorsen\r\nSubject: Spring outing\r\n\r\nThe ferry leaves at nine.\r\n"
           "\1\1\1\1From: Tomas Berg\r\nSubject: Re: Spring outing\r\n\r\nI will be there.\r\n\1\1\1\1"}}},
        {"the package's merisk",
         "C:\\FDOS\\BIN\\MERISK.COM MAIL.WAF BACK.ELM",
         MERISK_BANNER + "Successful conversion of MAIL.WAF to BACK.ELM.\r\n\r\n",
         "",
         0,
         {{"c/BACK.ELM", elm}}},
    };
    int status = run_rows({.boot_image = boot_image, .c_drive = c, .time_limit_seconds = 60}, scratch, rows);
    return faults == 0 ? status : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string_view mode = argc > 1 ? argv[1] : "";
    if (argc == 5 && mode == "--package") return check_package(argv[2], argv[3], argv[4]);
    bool counted = argc == 6 && std::string_view(argv[2]) == "--instruction-clock";
    if (argc == 5 + counted && mode == "--session") {
        char** rest = argv + 2 + counted;
        if (dos::skip_without_boot_image(rest[0])) return dos::SKIPPED;
        return dos::run_freedos_session({.boot_image = rest[0],
                                         .c_drive = rest[1],
                                         .batch = rest[2],
                                         .time_limit_seconds = 1800,
                                         .instruction_clock = counted})
                   ? 0
                   : 1;
    }
    if (argc == 5 && !mode.starts_with("--")) return run_faults(argv[1], argv[2], argv[3], argv[4]);
    std::fprintf(stderr,
                 "usage: freedos_cases BOOT.IMG TOLVANE.COM MERISK.COM RUN.COM\n"
                 "       freedos_cases --package ZIP BOOT.IMG RUN.COM\n"
                 "       freedos_cases --session [--instruction-clock] BOOT.IMG FOLDER BATCH\n");
    return 2;
}
