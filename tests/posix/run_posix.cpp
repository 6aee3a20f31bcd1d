// Running a program as a process on POSIX: fork and exec, with the
// console, the user, the limits and the umask the test asks for.

#include "support.hpp"

#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>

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

}  // namespace

bool read_only_is_refused() { return true; }

RunResult run(const std::string& program, const std::vector<std::string>& args, const RunOptions& options)
{
    ScratchDir capture;
    std::string out_path = capture / "stdout";
    std::string err_path = capture / "stderr";
    int out_fd = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    int err_fd = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);

    // Another user may not reach the build folder, so it runs a copy.
    std::string path = program;
    if (options.unprivileged && ::geteuid() == 0) {
        path = capture / "program";
        std::filesystem::copy_file(program, path);
        ::chmod(path.c_str(), 0755);
    }

    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(path.c_str()));
    for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    pid_t child = ::fork();
    if (child == 0) {
        set_console(1, options.standard_output, out_fd, out_fd);
        set_console(2, options.standard_error, err_fd, out_fd);
        ::close(out_fd);
        ::close(err_fd);
        int null_fd = ::open("/dev/null", O_RDONLY);
        ::dup2(null_fd, 0);
        if (null_fd > 2) ::close(null_fd);
        ::umask(static_cast<mode_t>(options.umask_value));
        if (!options.working_dir.empty() && ::chdir(options.working_dir.c_str()) != 0) ::_exit(126);
        if (options.file_size_limit >= 0) {
            (void)std::signal(SIGXFSZ, SIG_IGN);
            // The soft limit is the fault; the hard one stays, so that a
            // coverage build can still write its counts at the exit.
            struct rlimit limit {};
            if (::getrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(126);
            limit.rlim_cur = static_cast<rlim_t>(options.file_size_limit);
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(126);
        }
        if (options.memory_limit >= 0) {
            struct rlimit limit {};
            limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(options.memory_limit);
            if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(126);
        }
        if (options.unprivileged && ::geteuid() == 0) {
            if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(126);
            // Another user may not write the counts of a coverage build
            // beside the build's own: they go to the scratch folder.
            ::setenv("GCOV_PREFIX", capture.path().c_str(), 1);
        }
        ::alarm(options.time_limit);
        ::execv(path.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(out_fd);
    ::close(err_fd);

    RunResult result;
    int wait_status = 0;
    ::waitpid(child, &wait_status, 0);
    result.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
    result.output = read_file(out_path);
    result.error = read_file(err_path);
    return result;
}

}  // namespace test
