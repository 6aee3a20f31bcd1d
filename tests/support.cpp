#include "support.hpp"

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <random>
#include <set>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace test {

std::string show(std::string_view data)
{
    std::string out;
    char piece[4];
    for (unsigned char c : data) {
        (void)std::snprintf(piece, sizeof piece, "%02X ", c);
        out += piece;
    }
    return out;
}

std::filesystem::path native(const std::string& path)
{
    return std::filesystem::path(std::u8string(path.begin(), path.end()));
}

std::optional<std::string> try_read_file(const std::string& path)
{
    std::ifstream in(native(path), std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool try_write_file(const std::string& path, std::string_view data)
{
    std::ofstream out(native(path), std::ios::binary | std::ios::trunc);
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    return static_cast<bool>(out);
}

std::string read_file(const std::string& path)
{
    std::optional<std::string> data = try_read_file(path);
    if (!data) throw std::runtime_error("cannot read " + path);
    return *data;
}

void write_file(const std::string& path, std::string_view data)
{
    if (!try_write_file(path, data)) throw std::runtime_error("cannot write " + path);
}

bool exists(const std::string& path)
{
    std::error_code ignored;
    return std::filesystem::symlink_status(native(path), ignored).type() !=
           std::filesystem::file_type::not_found;
}

void remove(const std::string& path)
{
    std::error_code ignored;
    std::filesystem::remove(native(path), ignored);
}

std::string read_at(const std::string& path, std::uint64_t offset, std::size_t count)
{
    std::ifstream in(native(path), std::ios::binary);
    in.seekg(static_cast<std::streamoff>(offset));
    std::string got(count, '\0');
    in.read(got.data(), static_cast<std::streamsize>(count));
    got.resize(static_cast<std::size_t>(in.gcount()));
    return got;
}

std::uint64_t size_of(const std::string& path) { return std::filesystem::file_size(native(path)); }

namespace {

// The scratch folders that exist, which a deadline that fires removes
// before it aborts the process, and what else is to go then.
std::mutex scratch_lock;
std::set<std::string> live_scratch;
std::vector<void (*)()> cleanups;

// Removes the scratch folders that are left, as a process that is being
// aborted cannot wait for their owners to.
void remove_what_is_left()
{
    std::lock_guard<std::mutex> held(scratch_lock);
    // A run in this process works in its folder, and Windows removes no
    // folder that a process works in.
    std::error_code ignored;
    std::filesystem::current_path(std::filesystem::temp_directory_path(ignored), ignored);
    for (const auto& path : live_scratch) {
        std::error_code ignored;
        std::filesystem::remove_all(native(path), ignored);
    }
    for (auto cleanup : cleanups) cleanup();
}

}  // namespace

void before_abort(void (*cleanup)())
{
    std::lock_guard<std::mutex> held(scratch_lock);
    cleanups.push_back(cleanup);
}

namespace {

// A new folder in `base`, open to every user, among those that a deadline
// that fires removes.
std::string make_scratch(const std::filesystem::path& base)
{
    static std::mt19937_64 names{std::random_device{}()};
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::filesystem::path folder = base / ("mailbox-test-" + std::to_string(names()));
        if (std::filesystem::create_directory(folder)) {
            std::filesystem::permissions(folder, std::filesystem::perms::all);
            auto name = folder.u8string();
            std::string path(name.begin(), name.end());
            std::lock_guard<std::mutex> held(scratch_lock);
            live_scratch.insert(path);
            return path;
        }
    }
    throw std::runtime_error("cannot make a scratch folder in " + base.string());
}

void remove_scratch(const std::string& path)
{
    {
        std::lock_guard<std::mutex> held(scratch_lock);
        live_scratch.erase(path);
    }
    std::error_code ignored;
    std::filesystem::remove_all(native(path), ignored);
}

// Where a run as another user can work, or why it can work nowhere.
struct OtherUserBase {
    std::string base;
    std::string why_not;
};

#ifndef _WIN32
constexpr const char* CANNOT_BECOME = "cannot become user 65534";

// Whether user 65534 can make a file in a folder made in `base` and run a
// file from it, tried in a child process that becomes that user: every
// folder above must let others through, and the file system must allow
// running a program (no noexec).  Gives an empty string when it can.
std::string other_user_fails_in(const std::filesystem::path& base)
{
    std::string folder;
    try {
        folder = make_scratch(base);
    } catch (const std::exception& failure) {
        return failure.what();
    }
    const std::string program = folder + "/program";
    const std::string made = folder + "/made";
    write_file(program, "#!/bin/sh\n");
    ::chmod(program.c_str(), 0755);
    pid_t child = ::fork();
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
        int fd = ::open(made.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        ::_exit(fd >= 0 && ::access(program.c_str(), X_OK) == 0 ? 0 : 1);
    }
    int status = -1;
    if (child > 0)
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    remove_scratch(folder);
    if (child < 0) return "cannot start a process";
    if (WIFEXITED(status) && WEXITSTATUS(status) == 2) return CANNOT_BECOME;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return "";
    return "user 65534 cannot make and run a file there";
}
#endif

OtherUserBase find_other_user_base()
{
    std::error_code none;
    auto temporary = std::filesystem::temp_directory_path(none).u8string();
    std::string temporary_name(temporary.begin(), temporary.end());
#ifndef _WIN32
    if (::geteuid() == 0) {
        std::string why_not;
        std::vector<std::string> tried;
        for (const std::string& base :
             {temporary_name, std::string("/tmp"), std::string("/var/tmp"), std::string("/dev/shm")}) {
            std::error_code missing;
            if (base.empty() || !std::filesystem::is_directory(base, missing)) continue;
            bool again = false;
            for (const auto& earlier : tried)
                again = again || std::filesystem::equivalent(base, earlier, missing);
            if (again) continue;
            tried.push_back(base);
            std::string fails = other_user_fails_in(base);
            if (fails.empty()) return {base, ""};
            if (fails == CANNOT_BECOME)
                return {"",
                        std::string("root ") + CANNOT_BECOME + " here, which a run as another user needs"};
            why_not.append(why_not.empty() ? "" : "; ").append(base).append(": ").append(fails);
        }
        return {"", "a run as another user can work in none of TMPDIR, /tmp, /var/tmp and /dev/shm (" +
                        why_not + ")"};
    }
#endif
    // No run changes its user.
    return {temporary_name, ""};
}

const OtherUserBase& other_user()
{
    static const OtherUserBase found = find_other_user_base();
    return found;
}

}  // namespace

const std::string& other_user_base() { return other_user().base; }

std::string why_no_other_user() { return other_user().why_not; }

ScratchDir::ScratchDir(Reach reach)
{
    if (reach == Reach::this_user) {
        path_ = make_scratch(std::filesystem::temp_directory_path());
        return;
    }
    if (other_user_base().empty()) throw std::runtime_error(why_no_other_user());
    path_ = make_scratch(native(other_user_base()));
}

ScratchDir::~ScratchDir() { remove_scratch(path_); }

namespace {

// Standard error as it is now.  A run in this process points descriptor 2
// at a capture file, so the watchdog reports through a copy of it as it
// was at the start.  On Windows a run changes only the standard handle,
// and the C runtime's stream stays where it was.
std::FILE* standard_error_now()
{
#ifndef _WIN32
    if (std::FILE* copy = ::fdopen(::dup(2), "w")) return copy;
#endif
    return stderr;
}

// The watchdog of the deadlines: one thread for the process, started by
// the test programs' main or else by the first deadline, which waits for
// the innermost deadline's end.
class Watchdog {
  public:
    static Watchdog& instance()
    {
        static Watchdog watchdog;
        return watchdog;
    }
    std::mutex lock;
    std::condition_variable changed;
    const Deadline* current = nullptr;
    // What the watchdog waits for: the end of the deadline that held when
    // it last looked, or for ever.
    std::chrono::steady_clock::time_point waiting_until = std::chrono::steady_clock::time_point::max();

  private:
    Watchdog() : report_(standard_error_now()), thread_([this] { watch(); }) {}
    ~Watchdog()
    {
        {
            std::lock_guard<std::mutex> held(lock);
            stop_ = true;
        }
        changed.notify_one();
        thread_.join();
    }
    void watch();

    bool stop_ = false;
    std::FILE* report_ = nullptr;
    std::thread thread_;
};

}  // namespace

// The watchdog's view of a deadline.
struct DeadlineView {
    static std::chrono::steady_clock::time_point end(const Deadline& deadline) { return deadline.end_; }
    static const std::string& what(const Deadline& deadline) { return deadline.what_; }
    static unsigned seconds(const Deadline& deadline) { return deadline.seconds_; }
};

void Watchdog::watch()
{
    std::unique_lock<std::mutex> held(lock);
    while (!stop_) {
        if (!current) {
            waiting_until = std::chrono::steady_clock::time_point::max();
            changed.wait(held);
            continue;
        }
        waiting_until = DeadlineView::end(*current);
        if (std::chrono::steady_clock::now() < waiting_until) {
            changed.wait_until(held, waiting_until);
            continue;
        }
        (void)std::fprintf(report_, "\n%s did not end within %u s: aborted\n",
                           DeadlineView::what(*current).c_str(), DeadlineView::seconds(*current));
        (void)std::fflush(report_);
        remove_what_is_left();
        std::abort();
    }
}

void start_watchdog() { (void)Watchdog::instance(); }

Deadline::Deadline(std::string what, unsigned seconds)
    : what_(std::move(what)),
      seconds_(seconds),
      end_(std::chrono::steady_clock::now() + std::chrono::seconds(seconds))
{
    Watchdog& watchdog = Watchdog::instance();
    {
        std::lock_guard<std::mutex> held(watchdog.lock);
        outer_ = watchdog.current;
        watchdog.current = this;
        // The watchdog wakes by itself at the end it waits for, and then
        // looks at the deadline that holds; it is woken only for one that
        // ends sooner.
        if (end_ >= watchdog.waiting_until) return;
    }
    watchdog.changed.notify_one();
}

Deadline::~Deadline()
{
    Watchdog& watchdog = Watchdog::instance();
    {
        std::lock_guard<std::mutex> held(watchdog.lock);
        watchdog.current = outer_;
    }
}

}  // namespace test
