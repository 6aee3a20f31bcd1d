// Helpers shared by the tests and the fuzz targets: files, scratch
// folders, byte strings written as hexadecimal, and running a built
// program as a process.  Nothing here needs the converters.
#pragma once

#include "hex_bytes.hpp"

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
void make_sparse(const std::string& path, const std::string& head, std::uint64_t zeros,
                 const std::string& tail);
// `count` bytes of `path` from `offset`, read without reading the rest.
std::string read_at(const std::string& path, std::uint64_t offset, std::size_t count);
std::uint64_t size_of(const std::string& path);

// A scratch folder, removed with everything in it at the end of the test.
// It is open to every user, so that a program run as another user can
// work in it.
class ScratchDir {
  public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    std::string operator/(std::string_view name) const { return path_ + "/" + std::string(name); }
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

enum class Console { file, closed, broken_pipe, shared_file };

struct RunOptions {
    Console standard_output = Console::file;
    Console standard_error = Console::file;
    // POSIX only:
    bool unprivileged = false;  // run as user and group 65534 when we are root
    long file_size_limit = -1;  // RLIMIT_FSIZE in bytes, with SIGXFSZ ignored
    long memory_limit = -1;     // RLIMIT_AS in bytes
    int umask_value = 022;

    std::string working_dir;   // empty: the test's own
    unsigned time_limit = 20;  // seconds until the program is killed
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

// Runs `program` with `args` and waits for it; it is killed when its time
// limit has passed.  Each host has its own (posix/, windows/).
RunResult run(const std::string& program, const std::vector<std::string>& args,
              const RunOptions& options = {});

}  // namespace test
