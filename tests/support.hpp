// Helpers shared by the tests and the fuzz targets: files, scratch
// folders, byte strings written as hexadecimal, and running a built
// program as a process.  Nothing here needs the converters.
#pragma once

#include "hex_bytes.hpp"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace test {

// Shows bytes as hexadecimal, for failure messages.
std::string show(std::string_view data);

// Paths are UTF-8 on every host.  The `try_` forms give nothing or false
// where the others throw.
std::optional<std::string> try_read_file(const std::string& path);
bool try_write_file(const std::string& path, std::string_view data);
std::string read_file(const std::string& path);
void write_file(const std::string& path, std::string_view data);
bool exists(const std::string& path);  // a link to nothing exists too
void remove(const std::string& path);

// Files past 4 GiB, where a 32-bit size or offset would wrap.
constexpr std::uint64_t FOUR_GIB = std::uint64_t{4} << 30;
// Makes `path` a sparse file: `head`, `zeros` zero bytes, then `tail`.
// This process's file-size limit is raised for the time it takes
// (sparse_file.cpp, with the hosts' ways to run a program).
void make_sparse(const std::string& path, const std::string& head, std::uint64_t zeros,
                 const std::string& tail);
// `count` bytes of `path` from `offset`, read without reading the rest.
std::string read_at(const std::string& path, std::uint64_t offset, std::size_t count);
std::uint64_t size_of(const std::string& path);

// Who must reach a scratch folder: this user alone, or also the user that
// a run as another user becomes (`RunOptions.unprivileged`).
enum class Reach { this_user, other_user };

// A scratch folder, removed with everything in it at the end of the test.
// It is open to every user, so that a program run as another user can
// work in it; for `Reach::other_user` it is made where that user can reach
// it (`other_user_base`), which the temporary folder need not be.
class ScratchDir {
  public:
    explicit ScratchDir(Reach reach = Reach::this_user);
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    std::string operator/(std::string_view name) const { return path_ + "/" + std::string(name); }
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

// Where the scratch folders of a run as another user go.  A run as root
// that must be refused an open becomes user 65534, who may not reach the
// temporary folder: TMPDIR may be private (0700, as libpam-tmpdir makes
// it).  So this is the first of TMPDIR, /tmp, /var/tmp and /dev/shm where
// that user, tried in a child process, can make a file and run one; the
// temporary folder when no run changes its user (not root, or Windows);
// and empty when that user can work nowhere, which `why_no_other_user`
// then tells.
const std::string& other_user_base();
// Empty when a run as another user can work (`other_user_base` is not
// empty), otherwise why it cannot: the reason a test skips with.
std::string why_no_other_user();

enum class Console { file, closed, broken_pipe, shared_file };

// Whether this build's programs run under an emulator of another
// processor, which every program a test starts goes through: a build for
// aarch64 Linux on an x86-64 machine, under qemu-aarch64.  The build names
// the emulator (TOLVANE_EMULATOR, its words in quotes).
#ifdef TOLVANE_EMULATOR
inline constexpr bool EMULATED = true;
#else
inline constexpr bool EMULATED = false;
#endif

// A run's time limit, in seconds: a program that has not ended by then is
// killed.  Runs take milliseconds, and a second or two under Wine, where a
// process starts slowly when many start at once, or under QEMU, which
// translates every instruction before it runs it.
#ifdef _WIN32
constexpr unsigned RUN_SECONDS = 30;
#else
constexpr unsigned RUN_SECONDS = EMULATED ? 30 : 10;
#endif

// The file-size limit a run gets unless its options name one: the output,
// its last argument, may grow by twice what the other files it names hold
// (every LF of the input stored as CR LF), and each console file by what
// the floor allows.
constexpr std::uint64_t RUN_FILE_SIZE_FLOOR = std::uint64_t{64} * 1024;

struct RunOptions {
    // Standard input is the null device, or with this none at all: on
    // POSIX descriptor 0 closed, on Windows no handle.
    bool standard_input_closed = false;
    Console standard_output = Console::file;
    Console standard_error = Console::file;
    // POSIX only:
    bool unprivileged = false;  // run as user and group 65534 when we are root
    // RLIMIT_FSIZE in bytes, with SIGXFSZ ignored; -1: derived from the
    // files the arguments name, as above.  Under Wine every process of a
    // test shares the bound that wine-run sets.
    long file_size_limit = -1;
    long memory_limit = -1;  // RLIMIT_AS in bytes
    int umask_value = 022;
    // SIGXFSZ as a shell leaves it, ending a process that writes past the
    // limit: the program must ignore it itself.  Otherwise it is ignored.
    bool file_size_signal_kills = false;
    // Standard output opened on this name (a terminal) instead of a file.
    std::string standard_output_name;

    std::string working_dir;            // empty: the test's own
    unsigned time_limit = RUN_SECONDS;  // seconds until the program is killed
};

struct RunResult {
    int status = -1;     // the exit status, or 128 + signal
    std::string output;  // standard output (or both, when shared)
    std::string error;   // standard error
};

// Whether a program that `run` starts is refused a file without write
// permission.  On POSIX it is: `unprivileged` runs it as another user when
// we are root.  On Windows the host tells: Wine as root opens any file.
bool read_only_is_refused();

// Runs `program` with `args` and waits for it.  A program that outlives
// its time limit is killed, and `run` then throws: the test fails at once,
// so that a table of runs that all hang ends at the first of them rather
// than after each one's limit.  Each host has its own (posix/, windows/).
RunResult run(const std::string& program, const std::vector<std::string>& args,
              const RunOptions& options = {});

// The largest file this test process may write, set by the test programs'
// main (test_main.cpp), so that a runaway write in the process, in a frame
// called here, fails at once instead of filling the disk.  Ten times the
// largest file a test writes but for the sparse ones.
constexpr std::uint64_t TEST_FILE_SIZE_LIMIT = std::uint64_t{16} << 20;

// Sets this process's limit on the size of the files it writes and gives
// the one before: the soft RLIMIT_FSIZE on POSIX, with SIGXFSZ ignored so
// that a write past it fails with EFBIG; the hard limit stays, so that a
// coverage build can still write its counts at the exit.  Under Wine,
// wine-run sets the limit for every process of a test, and this does
// nothing.
std::uint64_t set_file_size_limit(std::uint64_t bytes);

// The largest file this process and the programs it runs may ever write:
// the hard RLIMIT_FSIZE on POSIX, which no process can raise (an
// administrator may set one); UINT64_MAX when there is none, and under
// Wine, whose limit the test's environment sets.  A test that needs a
// larger file skips below it.
std::uint64_t hard_file_size_limit();

// A time limit for work done in this process: the frame or a stream called
// here.  When the work has not ended within `seconds`, a watchdog says so
// on standard error, naming `what`, removes the scratch folders that are
// left and aborts the process, so that a conversion that loops is a failed
// test in seconds; a fuzz run keeps the input, as after any abort.
// Deadlines nest: the inner one holds until it ends, and the outer one
// again after it.
class Deadline {
  public:
    explicit Deadline(std::string what, unsigned seconds = RUN_SECONDS);
    ~Deadline();
    Deadline(const Deadline&) = delete;
    Deadline& operator=(const Deadline&) = delete;

  private:
    friend struct DeadlineView;
    std::string what_;
    unsigned seconds_;
    std::chrono::steady_clock::time_point end_;
    const Deadline* outer_ = nullptr;
};

// The test programs' main starts the watchdog before any test, so that it
// reports to standard error as it was then, before a run in the process
// points the console at its capture files.
void start_watchdog();

// What a deadline that fires does before it aborts the process, beside
// removing every scratch folder that is left: `cleanup` runs too.
void before_abort(void (*cleanup)());

}  // namespace test
