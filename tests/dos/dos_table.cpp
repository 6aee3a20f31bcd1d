// dos_table DOSBOX TOLVANE.COM MERISK.COM RUN.COM
// dos_table --freedos BOOT.IMG TOLVANE.COM MERISK.COM RUN.COM
//
// Runs the conversion table that every host runs, and a table of failures,
// through the DOS programs in one headless DOSBox session, or with
// --freedos in one FreeDOS session in QEMU booted from BOOT.IMG: the files of
// every case are laid out in one folder, mounted as drive C:, and a batch
// file runs each case through RUN.COM, which keeps its standard output,
// standard error and exit status in files.  When the session has ended,
// each case's output file, console texts and status are checked.
//
// The DOSBox session runs as an unprivileged user when this runs as root,
// so that a file without write permission is a read-only file to DOS as
// well; on FreeDOS that file gets the read-only attribute.

#include "conversion_cases.hpp"
#include "freedos_session.hpp"
#include "hex_bytes.hpp"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A console text as DOS writes it: each LF as CR LF.
std::string on_dos(std::string_view text)
{
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

const std::string TOLVANE_BANNER = on_dos(
    "Tolvane 1.0 - Convert Elm mailbox files for use with Waffle 1.65.\n"
    "Ported from MS-DOS; the mailbox bytes stay exactly as they were.\n\n");
const std::string MERISK_BANNER = on_dos(
    "Merisk 1.0 - Convert Waffle 1.65 mailbox files for use with Elm or PCElm.\n"
    "Ported from MS-DOS; the mailbox bytes stay exactly as they were.\n\n");
const std::string OPEN_INPUT = on_dos("Problems trying to open input file.\n\n");
const std::string OPEN_OUTPUT = on_dos("Problems trying to open output file.\n\n");

fs::path folder;

void put(const std::string& name, std::string_view data)
{
    std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
}

// A file's bytes; "(missing)" when there is none.
std::string get(const std::string& name)
{
    std::ifstream in(folder / name, std::ios::binary);
    if (!in) return "(missing)";
    return {std::istreambuf_iterator<char>(in), {}};
}

std::string show(std::string_view data)
{
    if (data == "(missing)") return std::string(data);
    std::string out;
    char piece[4];
    for (unsigned char c : data.substr(0, 64)) {
        std::snprintf(piece, sizeof piece, "%02X ", c);
        out += piece;
    }
    if (data.size() > 64) out += "... (" + std::to_string(data.size()) + " bytes)";
    return out;
}

// One run of a program in the session and what it must leave.
struct Run {
    std::string label;
    std::string command;  // the program and its arguments, as typed in DOS
    std::string out, err;
    int status;
    std::vector<std::pair<std::string, std::string>> files;  // each file and its bytes after the run
};

std::vector<Run> runs;
std::string batch = "@echo off\r\n";

void add(Run run)
{
    std::string n = std::to_string(runs.size());
    batch += "RUN.COM C" + n + " E" + n + " S" + n + " " + run.command + "\r\n";
    runs.push_back(std::move(run));
}

// The conversion table's rows for one program into one kind of output.
void add_conversions(const char* program, const std::string& banner, const cases::Case* rows,
                     std::size_t count, const char* earlier)
{
    for (std::size_t i = 0; i < count; ++i) {
        std::string n = std::to_string(runs.size());
        std::string in = "I" + n, out = "O" + n;
        put(in, test::bytes(rows[i].input));
        std::string before = earlier ? test::bytes(earlier) : "";
        if (earlier) put(out, before);
        std::string success = on_dos("Successful conversion of " + in + " to " + out + ".\n\n");
        add({std::string(program) + ": " + rows[i].name + (earlier ? " (existing output)" : " (new output)"),
             std::string(program) + ".COM " + in + " " + out,
             banner + success,
             "",
             0,
             {{out, before + test::bytes(rows[i].appended)}}});
    }
}

void add_failures()
{
    const std::string mailbox = test::bytes("01*4 0A 41 0A");
    put("X.ELM", mailbox);
    put("RO.BOX", "old");
    fs::create_directory(folder / "FOLDER");
    fs::create_directory(folder / "SUB");
    const std::pair<const char*, const std::string*> programs[] = {{"TOLVANE", &TOLVANE_BANNER},
                                                                   {"MERISK", &MERISK_BANNER}};
    for (const auto& [program, banner] : programs) {
        std::string p = program;
        std::string syntax =
            on_dos("Syntax:  " + std::string(p == "TOLVANE" ? "tolvane" : "merisk") + " inpath outpath\n\n");
        add({p + ": no argument", p + ".COM", *banner, syntax, 1, {}});
        add({p + ": one argument", p + ".COM X.ELM", *banner, syntax, 1, {}});
        add({p + ": three arguments",
             p + ".COM X.ELM NEW1 NEW2",
             *banner,
             syntax,
             1,
             {{"NEW1", "(missing)"}}});
        add({p + ": missing input",
             p + ".COM NOSUCH.ELM NEW3",
             *banner,
             OPEN_INPUT,
             1,
             {{"NEW3", "(missing)"}}});
        add({p + ": a folder as the input",
             p + ".COM FOLDER NEW4",
             *banner,
             OPEN_INPUT,
             1,
             {{"NEW4", "(missing)"}}});
        add({p + ": a folder as the output", p + ".COM X.ELM FOLDER", *banner, OPEN_OUTPUT, 1, {}});
        add({p + ": a read-only output",
             p + ".COM X.ELM RO.BOX",
             *banner,
             OPEN_OUTPUT,
             1,
             {{"RO.BOX", "old"}}});
        for (const char* name : {"X.ELM", "x.elm", "C:\\X.ELM", ".\\x.elm", "SUB\\..\\X.ELM"})
            add({p + ": the same file as " + name,
                 p + ".COM X.ELM " + name,
                 *banner,
                 OPEN_OUTPUT,
                 1,
                 {{"X.ELM", mailbox}}});
    }
}

// Runs the batch file in one DOSBox session, with a time limit.
bool run_dosbox(const std::string& dosbox)
{
    std::ofstream(folder.parent_path() / "dosbox.conf")
        << "[sdl]\noutput=surface\n[dosbox]\nmemsize=16\n[cpu]\ncycles=max\n[mixer]\nnosound=true\n"
           "[speaker]\npcspeaker=false\ntandy=off\n[midi]\nmpu401=none\n";
    pid_t child = ::fork();
    if (child == 0) {
        std::string home = folder.parent_path().string();
        ::setenv("HOME", home.c_str(), 1);
        ::setenv("SDL_VIDEODRIVER", "dummy", 1);
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(126);
        std::string conf = home + "/dosbox.conf";
        std::string mount = "mount c " + folder.string();
        std::freopen("/dev/null", "w", stdout);
        std::freopen("/dev/null", "w", stderr);
        ::alarm(240);
        ::execl(dosbox.c_str(), dosbox.c_str(), "-conf", conf.c_str(), "-noconsole", "-c", mount.c_str(),
                "-c", "c:", "-c", "call TABLE.BAT", "-c", "exit", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

int main(int argc, char** argv)
{
    bool freedos = argc > 1 && std::string_view(argv[1]) == "--freedos";
    argc -= freedos;
    argv += freedos;
    if (argc != 5) {
        std::fprintf(stderr,
                     "usage: dos_table {DOSBOX | --freedos BOOT.IMG} TOLVANE.COM MERISK.COM RUN.COM\n");
        return 2;
    }
    if (freedos && dos::skip_without_boot_image(argv[1])) return dos::SKIPPED;
    fs::path scratch = fs::temp_directory_path() / ("dos-table-" + std::to_string(::getpid()));
    fs::remove_all(scratch);
    folder = scratch / "c";
    fs::create_directories(folder);
    for (int i = 2; i <= 4; ++i) fs::copy_file(argv[i], folder / fs::path(argv[i]).filename());

    add_conversions("TOLVANE", TOLVANE_BANNER, std::data(cases::TOLVANE_NEW), std::size(cases::TOLVANE_NEW),
                    nullptr);
    add_conversions("TOLVANE", TOLVANE_BANNER, std::data(cases::TOLVANE_EXISTING),
                    std::size(cases::TOLVANE_EXISTING), cases::EARLIER_WAFFLE);
    add_conversions("TOLVANE", TOLVANE_BANNER, std::data(cases::TOLVANE_EXISTING),
                    std::size(cases::TOLVANE_EXISTING), "");
    add_conversions("MERISK", MERISK_BANNER, std::data(cases::MERISK), std::size(cases::MERISK), nullptr);
    add_conversions("MERISK", MERISK_BANNER, std::data(cases::MERISK), std::size(cases::MERISK),
                    cases::EARLIER_ELM);
    add_failures();
    put("TABLE.BAT", batch);

    // The unprivileged session must reach its files, and may not write the
    // read-only one.
    for (const auto& entry : fs::recursive_directory_iterator(scratch))
        fs::permissions(entry.path(), fs::perms::all);
    fs::permissions(scratch, fs::perms::all);
    fs::permissions(folder / "RO.BOX",
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

    bool ended = freedos ? dos::run_freedos_session({.boot_image = argv[1],
                                                     .c_drive = folder,
                                                     .batch = "TABLE.BAT",
                                                     .read_only = {"RO.BOX"},
                                                     .serial_log = scratch / "console.log"})
                         : run_dosbox(argv[1]);
    int passed = 0, failed = 0;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const Run& run = runs[i];
        std::string n = std::to_string(i);
        std::vector<std::string> problems;
        std::string status = get("S" + n);
        status = status.substr(0, status.find(' '));  // the ticks after it are for the benchmark
        if (status != std::to_string(run.status)) problems.push_back("status " + status);
        if (get("C" + n) != run.out) problems.push_back("standard output " + show(get("C" + n)));
        if (get("E" + n) != run.err) problems.push_back("standard error " + show(get("E" + n)));
        for (const auto& [name, want] : run.files)
            if (get(name) != want)
                problems.push_back(name + " holds " + show(get(name)) + ", not " + show(want));
        if (problems.empty()) {
            ++passed;
            continue;
        }
        ++failed;
        std::printf("FAILED %s (%s):\n", run.label.c_str(), run.command.c_str());
        for (const auto& problem : problems) std::printf("    %s\n", problem.c_str());
    }
    if (!ended) std::printf("%s did not end cleanly within its time\n", freedos ? "FreeDOS" : "DOSBox");
    std::printf("%s: %d passed, %d failed\n", freedos ? "freedos" : "dos", passed, failed);
    if (failed == 0 && ended) fs::remove_all(scratch);
    return failed == 0 && ended ? 0 : 1;
}
