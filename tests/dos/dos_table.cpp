// dos_table DOSBOX TOLVANE.COM MERISK.COM RUN.COM
// dos_table --freedos BOOT.IMG TOLVANE.COM MERISK.COM RUN.COM
//
// Runs the catalogue that every host runs through the DOS programs, in one
// headless DOSBox session, or with --freedos in one FreeDOS session in
// QEMU booted from BOOT.IMG: each run's files are laid out in a folder of
// its own (R0, R1, ...) of the folder that is drive C:, and a batch file
// runs each run there through RUN.COM, which keeps its standard output,
// standard error and exit status in files.  When the session has ended,
// each run's files, console texts and status are compared with the
// catalogue.
//
// The DOSBox session runs as an unprivileged user when this runs as root,
// so that a file without write permission is a read-only file to DOS as
// well; on FreeDOS that file gets the read-only attribute.

#include "catalogue/check.hpp"
#include "catalogue/layout.hpp"
#include "freedos_session.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;
using catalogue::Invocation;
using catalogue::Observed;

// A runner of DOS sessions: lays out every run, writes the batch, runs
// the session and reads what each run left.
class DosSessionRunner : public catalogue::Runner {
  public:
    explicit DosSessionRunner(fs::path folder) : folder_(std::move(folder)) {}
    catalogue::Host host() const override { return catalogue::DOS; }

    std::vector<Observed> run(const std::vector<Invocation>& batch) override
    {
        std::string table = "@echo off\r\n";
        for (std::size_t i = 0; i < batch.size(); ++i) {
            const Invocation& invocation = batch[i];
            std::string name = "R" + std::to_string(i);
            fs::create_directory(folder_ / name);
            catalogue::lay_out(folder_ / name, invocation.before);
            for (const auto& item : invocation.before)
                if (item.kind == catalogue::Prepared::read_only) read_only_.push_back(name + "/" + item.name);
            std::string command =
                invocation.program == catalogue::Program::tolvane ? "C:\\TOLVANE.COM" : "C:\\MERISK.COM";
            for (const auto& arg : invocation.args) command += " " + arg;
            table += "CD \\" + name + "\r\nC:\\RUN.COM RUN.OUT RUN.ERR RUN.STA " + command + "\r\nCD \\\r\n";
        }
        std::ofstream(folder_ / "TABLE.BAT", std::ios::binary) << table;
        open_to_the_session();

        bool ended = run_session();
        std::vector<Observed> seen;
        for (std::size_t i = 0; i < batch.size(); ++i) {
            fs::path run_folder = folder_ / ("R" + std::to_string(i));
            Observed got;
            if (!ended) got.trouble = "the session did not end cleanly within its time";
            std::string status = catalogue::read_bytes(run_folder / "RUN.STA").value_or("(none)");
            // The ticks after the status are for the benchmark.
            got.status = std::atoi(status.substr(0, status.find(' ')).c_str());
            if (status == "(none)") got.trouble = "the run left no status";
            got.output = catalogue::read_bytes(run_folder / "RUN.OUT").value_or("");
            got.error = catalogue::read_bytes(run_folder / "RUN.ERR").value_or("");
            got.files = catalogue::look(run_folder, batch[i].look_at);
            seen.push_back(std::move(got));
        }
        return seen;
    }

  protected:
    virtual bool run_session() = 0;
    const fs::path& folder() const { return folder_; }
    // The read-only files, by their paths on C:.
    const std::vector<std::string>& read_only() const { return read_only_; }

  private:
    // An unprivileged session must reach and write every file but those
    // that are to be read-only.
    void open_to_the_session()
    {
        fs::permissions(folder_, fs::perms::all);
        for (const auto& entry : fs::recursive_directory_iterator(folder_)) {
            if (entry.is_directory()) {
                fs::permissions(entry.path(), fs::perms::all);
            } else if ((entry.status().permissions() & fs::perms::owner_write) != fs::perms::none) {
                fs::permissions(entry.path(), fs::perms::owner_read | fs::perms::owner_write |
                                                  fs::perms::group_read | fs::perms::group_write |
                                                  fs::perms::others_read | fs::perms::others_write);
            } else {
                fs::permissions(entry.path(),
                                fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
            }
        }
    }

    fs::path folder_;
    std::vector<std::string> read_only_;
};

class DosboxRunner final : public DosSessionRunner {
  public:
    DosboxRunner(fs::path folder, std::string dosbox)
        : DosSessionRunner(std::move(folder)), dosbox_(std::move(dosbox))
    {
    }

  private:
    // Runs the batch file in one DOSBox session, with a time limit.
    bool run_session() override
    {
        fs::path home = folder().parent_path();
        std::ofstream(home / "dosbox.conf")
            << "[sdl]\noutput=surface\n[dosbox]\nmemsize=16\n[cpu]\ncycles=max\n[mixer]\nnosound=true\n"
               "[speaker]\npcspeaker=false\ntandy=off\n[midi]\nmpu401=none\n";
        fs::permissions(home, fs::perms::all);
        pid_t child = ::fork();
        if (child == 0) {
            ::setenv("HOME", home.c_str(), 1);
            ::setenv("SDL_VIDEODRIVER", "dummy", 1);
            ::setenv("SDL_AUDIODRIVER", "dummy", 1);
            if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(126);
            std::string conf = (home / "dosbox.conf").string();
            std::string mount = "mount c " + folder().string();
            (void)std::freopen("/dev/null", "w", stdout);
            (void)std::freopen("/dev/null", "w", stderr);
            ::alarm(240);
            ::execl(dosbox_.c_str(), dosbox_.c_str(), "-conf", conf.c_str(), "-noconsole", "-c",
                    mount.c_str(), "-c", "c:", "-c", "call TABLE.BAT", "-c", "exit",
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    std::string dosbox_;
};

class FreedosRunner final : public DosSessionRunner {
  public:
    FreedosRunner(fs::path folder, fs::path boot_image)
        : DosSessionRunner(std::move(folder)), boot_image_(std::move(boot_image))
    {
    }

  private:
    bool run_session() override
    {
        return dos::run_freedos_session({.boot_image = boot_image_,
                                         .c_drive = folder(),
                                         .batch = "TABLE.BAT",
                                         .read_only = read_only(),
                                         .serial_log = folder().parent_path() / "console.log"});
    }

    fs::path boot_image_;
};

}  // namespace

int main(int argc, char** argv)
{
    bool freedos = argc > 1 && std::string_view(argv[1]) == "--freedos";
    argc -= freedos;
    argv += freedos;
    if (argc != 5) {
        (void)std::fprintf(stderr,
                           "usage: dos_table {DOSBOX | --freedos BOOT.IMG} TOLVANE.COM MERISK.COM RUN.COM\n");
        return 2;
    }
    if (freedos && dos::skip_without_boot_image(argv[1])) return dos::SKIPPED;
    fs::path scratch = fs::temp_directory_path() / ("dos-table-" + std::to_string(::getpid()));
    fs::remove_all(scratch);
    fs::path drive = scratch / "c";
    fs::create_directories(drive);
    for (int i = 2; i <= 4; ++i) fs::copy_file(argv[i], drive / fs::path(argv[i]).filename());

    std::unique_ptr<DosSessionRunner> runner;
    if (freedos)
        runner = std::make_unique<FreedosRunner>(drive, argv[1]);
    else
        runner = std::make_unique<DosboxRunner>(drive, argv[1]);
    auto cases = catalogue::cases_for(catalogue::DOS);
    std::vector<std::string> differences = catalogue::run_and_compare(*runner, cases);
    for (const auto& difference : differences) std::printf("FAILED %s\n", difference.c_str());
    std::printf("%s: %zu runs, %zu differences\n", freedos ? "FreeDOS" : "DOSBox", cases.size(),
                differences.size());
    if (differences.empty()) fs::remove_all(scratch);
    return differences.empty() ? 0 : 1;
}
