#include "dos_sessions.hpp"

#include "catalogue/layout.hpp"
#include "support.hpp"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace dos {

namespace fs = std::filesystem;
using catalogue::Invocation;
using catalogue::Observed;

namespace {

// A session of the whole catalogue takes two seconds in DOSBox.
constexpr unsigned DOSBOX_SECONDS = 60;

}  // namespace

SessionRunner::SessionRunner(fs::path drive, std::string programs)
    : drive_(std::move(drive)), programs_(std::move(programs))
{
}

fs::path SessionRunner::folder_of(char) const { return {}; }

fs::path SessionRunner::place_of(const fs::path& run_folder, const std::string& name) const
{
    if (name.size() > 2 && name[1] == ':' && std::toupper(static_cast<unsigned char>(name[0])) != 'C') {
        fs::path folder = folder_of(static_cast<char>(std::toupper(static_cast<unsigned char>(name[0]))));
        if (!folder.empty()) return folder / name.substr(2);
    }
    return run_folder / name;
}

std::vector<Observed> SessionRunner::run(const std::vector<Invocation>& batch)
{
    std::string table = "@echo off\r\n";
    std::uint64_t largest_run = 0;
    for (std::size_t i = 0; i < batch.size(); ++i) {
        const Invocation& invocation = batch[i];
        std::string name = "R" + std::to_string(i);
        fs::path run_folder = drive_ / name;
        fs::create_directory(run_folder);
        std::uint64_t laid_out = 0;
        for (const auto& item : invocation.before) {
            laid_out += item.bytes.size();
            fs::path place = place_of(run_folder, item.name);
            catalogue::lay_out(place.parent_path(), {{item.kind, place.filename().string(), item.bytes}});
            if (item.kind == catalogue::Prepared::read_only && place.parent_path() == run_folder)
                read_only_.push_back(name + "/" + item.name);
        }
        std::string command =
            programs_ + (invocation.program == catalogue::Program::tolvane ? "TOLVANE.COM" : "MERISK.COM");
        for (const auto& arg : invocation.args) command += " " + arg;
        table += "CD \\" + name + "\r\nC:\\RUN.COM RUN.OUT RUN.ERR RUN.STA " + command + "\r\nCD \\\r\n";
        largest_run = std::max(largest_run, laid_out);
    }
    // A run's output keeps what it held and grows by at most twice what
    // its input holds (every LF stored as CR LF).
    file_size_limit_ = 2 * largest_run + SESSION_FILE_SIZE_FLOOR;
    std::ofstream(drive_ / "TABLE.BAT", std::ios::binary) << table;
    open_to_the_session();

    bool ended = run_session();
    std::vector<Observed> seen;
    for (std::size_t i = 0; i < batch.size(); ++i) {
        fs::path run_folder = drive_ / ("R" + std::to_string(i));
        Observed got;
        std::optional<std::string> status = catalogue::read_bytes(run_folder / "RUN.STA");
        // The ticks after the status are for the benchmark.
        if (status) got.status = std::atoi(status->substr(0, status->find(' ')).c_str());
        if (!status) got.trouble = "the run left no status";
        if (!ended) got.trouble = "the session did not end cleanly within its time";
        got.output = catalogue::read_bytes(run_folder / "RUN.OUT").value_or("");
        got.error = catalogue::read_bytes(run_folder / "RUN.ERR").value_or("");
        for (const auto& name : batch[i].look_at) {
            fs::path place = place_of(run_folder, name);
            got.files.push_back(catalogue::look(place.parent_path(), {place.filename().string()})[0]);
        }
        seen.push_back(std::move(got));
    }
    return seen;
}

// An unprivileged session must reach and write every file but those that
// are to be read-only.
void SessionRunner::open_to_the_session()
{
    fs::path top = drive_.parent_path();
    fs::permissions(top, fs::perms::all);
    for (const auto& entry : fs::recursive_directory_iterator(top)) {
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

DosboxRunner::DosboxRunner(fs::path drive, std::string dosbox_run)
    : SessionRunner(std::move(drive), "C:\\"), dosbox_run_(std::move(dosbox_run))
{
}

// DOSBox's home, where dosbox-run writes its configuration, is the folder
// above C:, which the session may write.
bool DosboxRunner::run_session()
{
    std::string home = drive().parent_path().string();
    std::string c_drive = drive().string();
    // Another user may not reach the checkout, so it runs a copy.
    std::string dosbox_run = dosbox_run_;
    if (::geteuid() == 0) {
        dosbox_run = home + "/dosbox-run";
        fs::copy_file(dosbox_run_, dosbox_run, fs::copy_options::overwrite_existing);
        fs::permissions(dosbox_run, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                        fs::perms::others_read | fs::perms::others_exec);
    }
    pid_t child = ::fork();
    if (child == 0) {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(126);
        (void)std::freopen("/dev/null", "w", stdout);
        (void)std::freopen("/dev/null", "w", stderr);
        // DOSBox writes the files of the mounted folder itself: a program
        // that writes without end gets a full disk from DOS.
        (void)std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit {};
        if (::getrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(126);
        limit.rlim_cur = static_cast<rlim_t>(std::min<std::uint64_t>(file_size_limit(), limit.rlim_max));
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(126);
        ::execl(dosbox_run.c_str(), dosbox_run.c_str(), home.c_str(), c_drive.c_str(), "TABLE.BAT",
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // The session's time limit is kept here, where DOSBox cannot change
    // it: a program that hangs would otherwise hold the session for ever.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(DOSBOX_SECONDS);
    int status = 0;
    while (::waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            std::fprintf(stderr, "dosbox: the session did not end within %u s\n", DOSBOX_SECONDS);
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            return false;
        }
        ::usleep(20000);
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

FreedosRunner::FreedosRunner(FreedosSession session, std::string programs)
    : SessionRunner(session.c_drive, std::move(programs)), session_(std::move(session))
{
}

// The one floppy beside A: is B:; the hard disks beside C: are D:, E:
// and F:, in their order.
fs::path FreedosRunner::folder_of(char letter) const
{
    char next_disk = 'D';
    for (const auto& more : session_.more) {
        if (more.kind == FreedosDrive::floppy ? letter == 'B' : letter == next_disk++) return more.folder;
    }
    return {};
}

bool FreedosRunner::run_session()
{
    FreedosSession session = session_;
    session.batch = "TABLE.BAT";
    session.read_only = read_only();
    if (session.serial_log.empty()) session.serial_log = drive().parent_path() / "console.log";
    return run_freedos_session(session);
}

fs::path make_scratch(const char* name)
{
    // A DOSBox session as another user must reach it, which the temporary
    // folder need not let it do.
    const std::string& reached = test::other_user_base();
    fs::path base = reached.empty() ? fs::temp_directory_path() : fs::path(reached);
    fs::path scratch = base / (name + std::to_string(::getpid()));
    fs::remove_all(scratch);
    fs::create_directories(scratch / "c");
    return scratch;
}

}  // namespace dos
