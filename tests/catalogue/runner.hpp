// One interface for every way of running the programs on the catalogue's
// cases: in this process, as the built programs, under Wine, in DOSBox and
// on FreeDOS.  A runner lays out each run's files in a folder of its own,
// runs the program there with the run's arguments, and tells what came of
// it.  Nothing here checks: check.hpp compares what a runner saw with what
// the catalogue expects.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace catalogue {

// The hosts, as a set of bits for the cases that hold on some only.
enum Host : unsigned { POSIX = 1, WINDOWS = 2, DOS = 4, EVERY_HOST = POSIX | WINDOWS | DOS };

enum class Program : unsigned char { tolvane, merisk };

inline const char* name_of(Program program) { return program == Program::tolvane ? "tolvane" : "merisk"; }

// Something laid out in a run's folder before the run.
struct Prepared {
    enum Kind : unsigned char {
        file,           // `bytes` in the file `name`
        read_only,      // the same, and the file may not be written
        folder,         // an empty folder
        hard_link,      // another name for the file `bytes`
        symbolic_link,  // a link to `bytes`
    };
    Kind kind;
    std::string name;
    std::string bytes;
};

struct Invocation {
    std::string label;  // for messages
    Program program;
    std::vector<std::string> args;  // after the program's own name
    std::vector<Prepared> before;
    std::vector<std::string> look_at;  // the files whose bytes are wanted after
};

struct Observed {
    int status = -1;
    std::string output;                             // standard output
    std::string error;                              // standard error
    std::vector<std::optional<std::string>> files;  // for each of `look_at`; nothing when missing
    std::string trouble;                            // what kept the runner from running it, if anything
};

class Runner {
  public:
    virtual ~Runner() = default;
    // The host whose programs it runs.
    virtual Host host() const = 0;
    // Whether a read-only file is refused to the program; an in-process
    // run as root is never refused an open.
    virtual bool refuses_read_only() const { return true; }
    // Runs every invocation, in order; a runner that starts a session may
    // run them all in one.
    virtual std::vector<Observed> run(const std::vector<Invocation>& batch) = 0;
};

}  // namespace catalogue
