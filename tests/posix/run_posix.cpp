// Running a program as a process on POSIX: fork and exec, with the
// console, the user, the limits and the umask the test asks for.  Every
// run has a time limit, an alarm that survives the exec, and a file-size
// limit, so that a program that loops or writes without end is a failed
// test in seconds, never a hang or a full disk.  A build for another
// processor execs its emulator with the program, which then holds the
// same user, limits and alarm.

#include "support.hpp"

#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <stdexcept>

namespace test {

namespace {

// Points `fd` at what the option asks for, in the child.
void set_console(int fd, Console how, int capture, int shared)
{
    switch (how) {
    case Console::file: ::dup2(capture, fd); break;
    case Console::shared_file: ::dup2(shared, fd); break;
    case Console::closed: ::close(fd); break;
    case Console::broken_pipe: {
        int ends[2];
        if (::pipe(ends) != 0) ::_exit(126);
        ::close(ends[0]);
        ::dup2(ends[1], fd);
        ::close(ends[1]);
        break;
    }
    }
}

// What a run may write, unless its options say: the output, the last
// argument, keeps what it holds and grows by at most twice what the other
// files it names hold, and the consoles and the final run need no more
// than the floor.
std::uint64_t derived_file_size_limit(const std::vector<std::string>& args, const std::string& working_dir)
{
    std::uint64_t limit = RUN_FILE_SIZE_FLOOR;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::filesystem::path path = args[i];
        if (path.is_relative() && !working_dir.empty()) path = working_dir / path;
        std::error_code not_there;
        if (!std::filesystem::is_regular_file(path, not_there)) continue;
        std::uint64_t size = std::filesystem::file_size(path, not_there);
        if (not_there) continue;
        limit += i + 1 == args.size() ? size : 2 * size;
    }
    return limit;
}

// The soft limit on the size of a file this process writes; the hard one
// stays, so that a coverage build can still write its counts at the exit.
bool set_soft_file_size_limit(std::uint64_t bytes)
{
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_FSIZE, &limit) != 0) return false;
    limit.rlim_cur = limit.rlim_max == RLIM_INFINITY || bytes < limit.rlim_max ? static_cast<rlim_t>(bytes)
                                                                               : limit.rlim_max;
    return ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

}  // namespace

bool read_only_is_refused() { return true; }

std::uint64_t set_file_size_limit(std::uint64_t bytes)
{
    (void)std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit {};
    std::uint64_t before = ::getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY
                               ? UINT64_MAX
                               : static_cast<std::uint64_t>(limit.rlim_cur);
    if (!set_soft_file_size_limit(bytes)) throw std::runtime_error("cannot set the file-size limit");
    return before;
}

std::uint64_t hard_file_size_limit()
{
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_max == RLIM_INFINITY) return UINT64_MAX;
    return static_cast<std::uint64_t>(limit.rlim_max);
}

RunResult run(const std::string& program, const std::vector<std::string>& args, const RunOptions& options)
{
    const bool as_other_user = options.unprivileged && ::geteuid() == 0;
    ScratchDir capture(as_other_user ? Reach::other_user : Reach::this_user);
    std::string out_path = capture / "stdout";
    std::string err_path = capture / "stderr";
    int out_fd = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    int err_fd = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);

    // Another user may not reach the build folder, so it runs a copy from
    // a folder it reaches.
    std::string path = program;
    if (as_other_user) {
        path = capture / "program";
        std::filesystem::copy_file(program, path);
        ::chmod(path.c_str(), 0755);
    }

    const std::uint64_t file_size_limit = options.file_size_limit >= 0
                                              ? static_cast<std::uint64_t>(options.file_size_limit)
                                              : derived_file_size_limit(args, options.working_dir);

    // Cross-built, the program is the emulator's first argument.
    std::vector<char*> argv;
#ifdef TOLVANE_EMULATOR
    static const char* const EMULATOR[] = {TOLVANE_EMULATOR};
    for (const char* word : EMULATOR) argv.push_back(const_cast<char*>(word));
#endif
    argv.push_back(const_cast<char*>(path.c_str()));
    for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    pid_t child = ::fork();
    if (child == 0) {
        set_console(1, options.standard_output, out_fd, out_fd);
        set_console(2, options.standard_error, err_fd, out_fd);
        if (!options.standard_output_name.empty()) {
            int named = ::open(options.standard_output_name.c_str(), O_WRONLY | O_NOCTTY);
            if (named < 0 || ::dup2(named, 1) != 1) ::_exit(126);
            ::close(named);
        }
        ::close(out_fd);
        ::close(err_fd);
        if (options.standard_input_closed) {
            ::close(0);
        } else {
            int null_fd = ::open("/dev/null", O_RDONLY);
            ::dup2(null_fd, 0);
            if (null_fd > 2) ::close(null_fd);
        }
        ::umask(static_cast<mode_t>(options.umask_value));
        if (!options.working_dir.empty() && ::chdir(options.working_dir.c_str()) != 0) ::_exit(126);
        // A write past the limit fails with EFBIG rather than ending the
        // program, as the programs themselves arrange.
        (void)std::signal(SIGXFSZ, options.file_size_signal_kills ? SIG_DFL : SIG_IGN);
        if (!set_soft_file_size_limit(file_size_limit)) ::_exit(126);
        if (options.memory_limit >= 0) {
            struct rlimit limit {};
            limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(options.memory_limit);
            if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(126);
        }
        if (as_other_user) {
            if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(126);
            // Another user may not write the counts of a coverage build
            // beside the build's own: they go to the scratch folder.
            ::setenv("GCOV_PREFIX", capture.path().c_str(), 1);
        }
        ::alarm(options.time_limit);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(out_fd);
    ::close(err_fd);

    RunResult result;
    int wait_status = 0;
    while (::waitpid(child, &wait_status, 0) < 0 && errno == EINTR) {
    }
    if (WIFSIGNALED(wait_status) && WTERMSIG(wait_status) == SIGALRM)
        throw std::runtime_error(program + " did not end within its time limit of " +
                                 std::to_string(options.time_limit) + " s");
    result.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
    result.output = read_file(out_path);
    result.error = read_file(err_path);
    return result;
}

}  // namespace test
