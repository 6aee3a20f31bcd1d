// fault_runner CALL N ERROR BLOCK REPORT PROGRAM [ARGUMENT...]
//
// Runs tolvane or merisk (PROGRAM) in this process with its arguments, as
// the real program would, but through a system-call table in which the
// Nth call of kind CALL (open, read, write, close or fstat) fails with the
// errno named by ERROR.  BLOCK, when not 0, is the platform layer's block
// size, so that a short mailbox still takes many reads and writes.  When
// the fault is made, REPORT is written with what the failing call was
// for: "input", "output", "probe", "console" or "other".  A run that makes
// fewer than N such calls makes no fault and writes no report.
//
// Only this test program reads these settings; tolvane and merisk
// themselves take nothing but their two paths.

#include "merisk_profile.hpp"
#include "tolvane_profile.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>

namespace {

enum Call { OPEN, READ, WRITE, CLOSE, FSTAT, CALLS };
const char* const CALL_NAMES[CALLS] = {"open", "read", "write", "close", "fstat"};

struct Fault {
    int call = CALLS;
    long number = 0;
    int error = 0;
    std::string report;
    std::string_view inpath;
    std::string_view outpath;
};

Fault fault;
long made[CALLS] = {};
std::map<int, std::string> opened_for;  // the descriptors this run opened

std::string role_of_descriptor(int fd)
{
    auto found = opened_for.find(fd);
    if (found != opened_for.end()) return found->second;
    return fd <= 2 ? "console" : "other";
}

// Counts the call; true when it is the one to fail, which is then reported.
bool fails_now(int call, const std::string& role)
{
    if (++made[call] != fault.number || call != fault.call) return false;
    int report = ::open(fault.report.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (report >= 0) {
        (void)::write(report, role.data(), role.size());
        ::close(report);
    }
    return true;
}

int faulty_open(const char* path, int flags, mode_t mode)
{
    std::string role = "other";
    if (path == fault.inpath)
        role = "input";
    else if (path == fault.outpath)
        role = (flags & O_ACCMODE) == O_RDONLY ? "probe" : "output";
    if (fails_now(OPEN, role)) {
        errno = fault.error;
        return -1;
    }
    int fd = platform::REAL_SYSTEM_CALLS.open(path, flags, mode);
    if (fd >= 0) opened_for[fd] = role;
    return fd;
}

ssize_t faulty_read(int fd, void* data, std::size_t count)
{
    if (fails_now(READ, role_of_descriptor(fd))) {
        errno = fault.error;
        return -1;
    }
    return platform::REAL_SYSTEM_CALLS.read(fd, data, count);
}

ssize_t faulty_write(int fd, const void* data, std::size_t count)
{
    if (fails_now(WRITE, role_of_descriptor(fd))) {
        errno = fault.error;
        return -1;
    }
    return platform::REAL_SYSTEM_CALLS.write(fd, data, count);
}

// A close that fails has still given the descriptor back, as on Linux.
int faulty_close(int fd)
{
    bool fails = fails_now(CLOSE, role_of_descriptor(fd));
    opened_for.erase(fd);
    int closed = platform::REAL_SYSTEM_CALLS.close(fd);
    if (!fails) return closed;
    errno = fault.error;
    return -1;
}

int faulty_fstat(int fd, struct stat* info)
{
    if (fails_now(FSTAT, role_of_descriptor(fd))) {
        errno = fault.error;
        return -1;
    }
    return platform::REAL_SYSTEM_CALLS.fstat(fd, info);
}

int error_named(std::string_view name)
{
    const std::pair<std::string_view, int> errors[] = {{"EIO", EIO},       {"ENOSPC", ENOSPC},
                                                       {"EACCES", EACCES}, {"EMFILE", EMFILE},
                                                       {"EBADF", EBADF},   {"EINTR", EINTR}};
    for (const auto& [known, value] : errors)
        if (name == known) return value;
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    constexpr int SETTINGS = 6;  // the program name and its five settings
    if (argc <= SETTINGS) return 125;
    for (int call = 0; call < CALLS; ++call)
        if (std::string_view(argv[1]) == CALL_NAMES[call]) fault.call = call;
    fault.number = std::strtol(argv[2], nullptr, 10);
    fault.error = error_named(argv[3]);
    long block = std::strtol(argv[4], nullptr, 10);
    fault.report = argv[5];
    std::string_view program = argv[SETTINGS];
    if (fault.call == CALLS || fault.error == 0 || block < 0 || (program != "tolvane" && program != "merisk"))
        return 125;
    if (argc > SETTINGS + 1) fault.inpath = argv[SETTINGS + 1];
    if (argc > SETTINGS + 2) fault.outpath = argv[SETTINGS + 2];

    if (block > 0) platform::block_size = static_cast<std::size_t>(block);
    platform::system_calls = {faulty_open, faulty_read, faulty_write, faulty_close, faulty_fstat};
    run_converter(program == "tolvane" ? TOLVANE_PROFILE : MERISK_PROFILE, argc - SETTINGS, argv + SETTINGS);
    end_process(0);
}
