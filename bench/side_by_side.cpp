// side_by_side GOALS BUILD WORK ROUNDS TINY_RUNS [PATH...]: times tolvane
// and merisk against a plain copy and the usual line-end tools, on the
// mailboxes that bench/run left in WORK (realistic mail, short lines, every
// line a delimiter run, one long line), and prints the medians, their
// ratios with their goals (from GOALS, bench/goals.txt), the peak memory and
// how the time grows up to 4 GiB.
//
// Each PATH, a fast path that this processor has (convert_on_path --paths),
// races too: the conversion of each program forced onto that path by
// convert_on_path, against the same dd.  Every path but the portable one is
// a vector path and holds to the programs' time goals; the portable one is
// shown beside them without a goal.
//
// Every tool runs as its own process, started directly (no shell), with its
// console on /dev/null and its output a file in WORK, which is removed
// before each run outside the timing: both programs append, so each must
// start from a missing output.  A round runs every tool of a group once,
// and each round starts one tool later than the one before, so that no tool
// always runs first or last.  The first round of each group warms the page
// cache and is not counted.  A run's time is the wall time from the fork
// to the end of the wait.  A group's rounds are repeated three times, and
// each ratio is the median of the three repetitions' ratios of medians:
// the machine is shared, and one busy moment moves one repetition only.
//
// Tools, inputs, ratios and goals name one another: a ratio names the two
// tools of its group, and a figure its goal.  Every group is laid out
// before the first run, so that a name that is not there stops the
// benchmark at once rather than comparing another pair.
//
// On the long line each program also runs with glibc's `rep movsb` copies
// turned off (GLIBC_TUNABLES), which made glibc's memcpy of a block many
// times faster when its source and destination were a few bytes apart in a
// page: the two figures stay side by side, so that the programs' own copies
// show that they do not depend on it.
//
// The peak memory is measured in runs of its own, untimed: the program runs
// traced, and when it exits its peak resident set (VmHWM) is read from
// /proc.  That is the program's own image from its exec on; the maximum
// that wait4 gives would also count what the child held before its exec.

#include <fcntl.h>
#include <sys/ptrace.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

[[noreturn]] void fail(const std::string& what)
{
    std::fprintf(stderr, "side_by_side: %s\n", what.c_str());
    std::exit(1);
}

// The goals by name, from a file of lines "name figure what", where # starts
// a comment.
class Goals {
  public:
    explicit Goals(const std::string& path)
    {
        std::ifstream file(path);
        if (!file) fail("cannot read the goals in " + path);
        std::string line;
        while (std::getline(file, line)) {
            std::istringstream words(line.substr(0, line.find('#')));
            std::string name;
            double figure = 0;
            if (!(words >> name)) continue;
            if (!(words >> figure) || !figures_.emplace(name, figure).second)
                fail(path + ": a goal without a figure, or twice: " + line);
        }
    }

    double operator[](const std::string& name) const
    {
        auto found = figures_.find(name);
        if (found == figures_.end()) fail("no goal " + name + " in the goals");
        return found->second;
    }

  private:
    std::map<std::string, double> figures_;
};

// What the command line gives, the same for every step.
struct Settings {
    Goals goals;
    std::string build;  // the bench preset's folder, with tolvane and merisk
    std::string work;   // the mailboxes, and every tool's output
    int rounds;
    int tiny_runs;
    std::vector<std::string> paths;  // the fast paths to force, by name

    std::string out() const { return work + "/out"; }
    std::string program(const std::string& name) const { return build + "/" + name; }
    std::string file(const std::string& name) const { return work + "/" + name; }
};

Settings settings_of(int argc, char** argv)
{
    if (argc < 6) fail("usage: side_by_side GOALS BUILD WORK ROUNDS TINY_RUNS [PATH...]");
    Settings settings{Goals(argv[1]),
                      argv[2],
                      argv[3],
                      std::atoi(argv[4]),
                      std::atoi(argv[5]),
                      std::vector<std::string>(argv + 6, argv + argc)};
    if (settings.rounds < 1 || settings.tiny_runs < 1) fail("ROUNDS and TINY_RUNS must be at least 1");
    return settings;
}

struct Tool {
    std::string name;               // as printed, and as ratios name it
    std::vector<std::string> argv;  // "{in}" and "{out}" stand for the files
    bool input_on_stdin = false;
    bool output_on_stdout = false;
    std::vector<std::string> environment = {};  // NAME=value, added to the tool's own
};

std::vector<std::string> words_of(const Tool& tool, const std::string& in, const std::string& out)
{
    std::vector<std::string> words;
    for (const auto& word : tool.argv) {
        std::string w = word;
        if (auto at = w.find("{in}"); at != std::string::npos) w.replace(at, 4, in);
        if (auto at = w.find("{out}"); at != std::string::npos) w.replace(at, 5, out);
        words.push_back(w);
    }
    return words;
}

// In the child: the console on /dev/null, the input or the output on the
// standard descriptors when the tool wants them there, then the tool.
[[noreturn]] void become(const Tool& tool, const std::string& in, const std::string& out,
                         std::vector<std::string>& words, bool traced)
{
    auto redirect = [](int fd, const char* path, int flags) {
        int opened = ::open(path, flags, 0666);
        if (opened < 0 || ::dup2(opened, fd) < 0) ::_exit(126);
        ::close(opened);
    };
    redirect(0, tool.input_on_stdin ? in.c_str() : "/dev/null", O_RDONLY);
    redirect(1, tool.output_on_stdout ? out.c_str() : "/dev/null", O_WRONLY | O_CREAT | O_TRUNC);
    redirect(2, "/dev/null", O_WRONLY);
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    for (const auto& setting : tool.environment) {
        std::size_t equals = setting.find('=');
        ::setenv(setting.substr(0, equals).c_str(), setting.substr(equals + 1).c_str(), 1);
    }
    if (traced) ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
}

void check_status(int status, const std::vector<std::string>& words)
{
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return;
    std::string line;
    for (const auto& w : words) line += " " + w;
    fail("this run failed:" + line);
}

// One timed run, from a missing output: the wall time in seconds.
double run_once(const Tool& tool, const std::string& in, const std::string& out)
{
    ::unlink(out.c_str());
    std::vector<std::string> words = words_of(tool, in, out);
    auto start = std::chrono::steady_clock::now();
    pid_t child = ::fork();
    if (child < 0) fail("fork failed");
    if (child == 0) become(tool, in, out, words, false);
    int status = 0;
    if (::waitpid(child, &status, 0) != child) fail("waitpid failed");
    auto stop = std::chrono::steady_clock::now();
    check_status(status, words);
    return std::chrono::duration<double>(stop - start).count();
}

// The peak resident set of one run, in KiB, read when the tool exits.
long peak_memory(const Tool& tool, const std::string& in, const std::string& out)
{
    ::unlink(out.c_str());
    std::vector<std::string> words = words_of(tool, in, out);
    pid_t child = ::fork();
    if (child < 0) fail("fork failed");
    if (child == 0) become(tool, in, out, words, true);
    int status = 0;
    // The exec stops the traced child; from there on it stops once more,
    // when it exits, with its memory still there to be read.
    if (::waitpid(child, &status, 0) != child || !WIFSTOPPED(status)) fail("cannot trace " + words[0]);
    ::ptrace(PTRACE_SETOPTIONS, child, nullptr, PTRACE_O_TRACEEXIT | PTRACE_O_EXITKILL);
    ::ptrace(PTRACE_CONT, child, nullptr, nullptr);
    long peak = -1;
    for (;;) {
        if (::waitpid(child, &status, 0) != child) fail("waitpid failed");
        if (WIFEXITED(status) || WIFSIGNALED(status)) break;
        int signal = 0;
        if (status >> 8 == (SIGTRAP | (PTRACE_EVENT_EXIT << 8))) {
            std::ifstream info("/proc/" + std::to_string(child) + "/status");
            std::string line;
            while (std::getline(info, line))
                if (line.rfind("VmHWM:", 0) == 0) peak = std::atol(line.c_str() + 6);
        } else {
            signal = WSTOPSIG(status);  // the tool's own signal, passed on
        }
        ::ptrace(PTRACE_CONT, child, nullptr, reinterpret_cast<void*>(static_cast<long>(signal)));
    }
    check_status(status, words);
    if (peak < 0) fail("no peak memory for " + words[0]);
    return peak;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

long long file_size(const std::string& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) fail("missing " + path);
    return info.st_size;
}

std::string machine()
{
    std::ifstream cpuinfo("/proc/cpuinfo");
    std::string line, model = "unknown CPU";
    while (std::getline(cpuinfo, line))
        if (line.rfind("model name", 0) == 0) {
            model = line.substr(line.find(':') + 2);
            break;
        }
    struct utsname name {};
    ::uname(&name);
    return std::to_string(::sysconf(_SC_NPROCESSORS_ONLN)) + " cores, " + model + ", Linux " + name.release;
}

constexpr double MIB = 1024.0 * 1024.0;

// The repetitions of a group's rounds, and the ratios taken from each.
constexpr int REPETITIONS = 3;

// A figure beside its goal, or beside none.
constexpr double NO_GOAL = std::numeric_limits<double>::quiet_NaN();

struct Verdict {
    std::string label;
    double figure;
    double goal;

    bool has_goal() const { return !std::isnan(goal); }
    bool met() const { return !has_goal() || figure <= goal; }
};

// A mailbox of bench/run, in both forms.
struct Input {
    std::string name;   // as bench/run names its files and the goals name it
    std::string label;  // as printed
    std::string elm, waffle;
    bool line_end_tools;     // also against unix2dos, dos2unix and tr
    bool without_rep_movsb;  // each program also with glibc's `rep movsb` copies off
};

std::vector<Input> inputs_of(const Settings& settings)
{
    auto input = [&](const char* name, const std::string& label, bool tools, bool tunable) {
        return Input{name,  label,  settings.file(name) + ".elm", settings.file(name) + ".waffle",
                     tools, tunable};
    };
    const std::string line_size =
        std::to_string(std::lround(static_cast<double>(file_size(settings.file("line.elm"))) / MIB));
    return {
        input("mail", "realistic mail", true, false),
        input("short", "short lines", true, false),
        input("runs", "every line a delimiter run", false, false),
        input("line", "one " + line_size + " MiB line", false, true),
    };
}

const Input& input_named(const std::vector<Input>& inputs, const std::string& name)
{
    for (const auto& input : inputs)
        if (input.name == name) return input;
    fail("no input " + name);
}

// Tools that race on their files in one group, and the ratios between
// them, each tool and each ratio known by its name.
class Group {
  public:
    enum class Shown { throughput, milliseconds };

    // `rounds` counted rounds after a warm-up round, each tool running
    // `runs_per_round` times in each.
    Group(std::string heading, int rounds, int runs_per_round, Shown shown)
        : heading_(std::move(heading)), rounds_(rounds), runs_per_round_(runs_per_round), shown_(shown)
    {
    }

    Group& add(Tool tool, std::string file)
    {
        for (const auto& racer : racers_)
            if (racer.tool.name == tool.name) fail("two tools named " + tool.name + " in " + heading_);
        racers_.push_back({std::move(tool), std::move(file)});
        return *this;
    }

    // The median time of `tool` over that of `against`, both of this group.
    Group& compare(std::string label, const std::string& tool, const std::string& against, double goal)
    {
        ratios_.push_back({std::move(label), place_of(tool), place_of(against), goal});
        return *this;
    }

    // Races the group REPETITIONS times, prints each tool's time, and
    // gives each ratio, the median of the repetitions' ratios, with its goal.
    std::vector<Verdict> run(const std::string& out) const
    {
        std::vector<std::vector<double>> times(racers_.size()), each_ratio(ratios_.size());
        for (int repetition = 0; repetition < REPETITIONS; ++repetition) {
            std::vector<double> medians = race(out);
            for (std::size_t i = 0; i < racers_.size(); ++i) times[i].push_back(medians[i]);
            for (std::size_t r = 0; r < ratios_.size(); ++r)
                each_ratio[r].push_back(medians[ratios_[r].tool] / medians[ratios_[r].against]);
        }
        std::printf("%s\n", heading_.c_str());
        for (std::size_t i = 0; i < racers_.size(); ++i) {
            double seconds = median(times[i]);
            if (shown_ == Shown::milliseconds)
                std::printf("  %-52s %9.3f ms\n", racers_[i].tool.name.c_str(), seconds * 1000);
            else
                std::printf("  %-52s %9.4f s %9.0f MiB/s\n", racers_[i].tool.name.c_str(), seconds,
                            static_cast<double>(file_size(racers_[i].file)) / MIB / seconds);
        }
        std::fflush(stdout);
        std::vector<Verdict> verdicts;
        for (std::size_t r = 0; r < ratios_.size(); ++r)
            verdicts.push_back({ratios_[r].label, median(each_ratio[r]), ratios_[r].goal});
        return verdicts;
    }

  private:
    struct Racer {
        Tool tool;
        std::string file;
    };
    struct Ratio {
        std::string label;
        std::size_t tool, against;  // places in racers_
        double goal;
    };

    std::size_t place_of(const std::string& name) const
    {
        for (std::size_t i = 0; i < racers_.size(); ++i)
            if (racers_[i].tool.name == name) return i;
        fail("no tool named " + name + " in " + heading_);
    }

    // Runs the tools in rotating order, `runs_per_round_` times per round,
    // and gives each tool's median time.
    std::vector<double> race(const std::string& out) const
    {
        std::size_t n = racers_.size();
        std::vector<std::vector<double>> times(n);
        for (int round = 0; round <= rounds_; ++round) {
            for (int repeat = 0; repeat < runs_per_round_; ++repeat) {
                for (std::size_t k = 0; k < n; ++k) {
                    std::size_t i = (k + static_cast<std::size_t>(round + repeat)) % n;
                    double seconds = run_once(racers_[i].tool, racers_[i].file, out);
                    if (round > 0) times[i].push_back(seconds);  // round 0 warms up
                }
            }
        }
        ::unlink(out.c_str());
        std::vector<double> medians;
        for (const auto& series : times) medians.push_back(median(series));
        return medians;
    }

    std::string heading_;
    int rounds_;
    int runs_per_round_;
    Shown shown_;
    std::vector<Racer> racers_;
    std::vector<Ratio> ratios_;
};

Tool program_tool(const Settings& settings, const std::string& name, const std::string& label = {},
                  std::vector<std::string> environment = {})
{
    return {label.empty() ? name : label,
            {settings.program(name), "{in}", "{out}"},
            false,
            false,
            std::move(environment)};
}

// A program's conversion forced onto the fast path `path`.
Tool path_tool(const Settings& settings, const std::string& name, const std::string& path)
{
    return {name + " on " + path, {settings.program("bench/convert_on_path"), path, name, "{in}", "{out}"}};
}

// Every timed group, in the order of the report: each mailbox in both
// forms, then the start-up on the tiny mailbox.
std::vector<Group> groups_of(const Settings& settings, const std::vector<Input>& inputs)
{
    const Goals& goals = settings.goals;
    const Tool dd{"dd bs=64K", {"dd", "if={in}", "of={out}", "bs=64K", "status=none"}};
    const std::vector<std::string> no_rep_movsb = {
        "GLIBC_TUNABLES=glibc.cpu.x86_rep_movsb_threshold=4194304"};
    const std::string without = " (rep movsb off)";

    std::vector<Group> groups;
    for (const auto& mailbox : inputs) {
        const std::string of = ", " + mailbox.label;
        const double goal = goals["time/" + mailbox.name];
        Group elm("Elm mailbox, " + mailbox.label + " (tolvane's input)", settings.rounds, 1,
                  Group::Shown::throughput);
        Group waffle("Waffle mailbox, " + mailbox.label + " (merisk's input)", settings.rounds, 1,
                     Group::Shown::throughput);
        elm.add(program_tool(settings, "tolvane"), mailbox.elm).add(dd, mailbox.elm);
        waffle.add(program_tool(settings, "merisk"), mailbox.waffle).add(dd, mailbox.waffle);
        elm.compare("tolvane / dd bs=64K" + of, "tolvane", dd.name, goal);
        waffle.compare("merisk / dd bs=64K" + of, "merisk", dd.name, goal);
        if (mailbox.without_rep_movsb) {
            elm.add(program_tool(settings, "tolvane", "tolvane" + without, no_rep_movsb), mailbox.elm);
            waffle.add(program_tool(settings, "merisk", "merisk" + without, no_rep_movsb), mailbox.waffle);
            elm.compare("tolvane" + without + " / dd" + of, "tolvane" + without, dd.name, goal);
            waffle.compare("merisk" + without + " / dd" + of, "merisk" + without, dd.name, goal);
        }
        for (const auto& path : settings.paths) {
            // The portable path is the one without vectors, which the
            // goals do not bound.
            const double path_goal = path == "portable" ? NO_GOAL : goal;
            const Tool tolvane = path_tool(settings, "tolvane", path),
                       merisk = path_tool(settings, "merisk", path);
            elm.add(tolvane, mailbox.elm)
                .compare(tolvane.name + " / dd bs=64K" + of, tolvane.name, dd.name, path_goal);
            waffle.add(merisk, mailbox.waffle)
                .compare(merisk.name + " / dd bs=64K" + of, merisk.name, dd.name, path_goal);
        }
        if (mailbox.line_end_tools) {
            elm.add({"unix2dos -f", {"unix2dos", "-q", "-f", "-n", "{in}", "{out}"}}, mailbox.elm);
            waffle.add({"dos2unix -f", {"dos2unix", "-q", "-f", "-n", "{in}", "{out}"}}, mailbox.waffle);
            waffle.add({"tr -d '\\r'", {"tr", "-d", "\\r"}, true, true}, mailbox.waffle);
            elm.compare("tolvane / unix2dos -f" + of, "tolvane", "unix2dos -f", goals["unix2dos"]);
            waffle.compare("merisk / dos2unix -f" + of, "merisk", "dos2unix -f", goals["dos2unix"]);
            waffle.compare("merisk / tr -d '\\r'" + of, "merisk", "tr -d '\\r'", goals["tr"]);
        }
        groups.push_back(std::move(elm));
        groups.push_back(std::move(waffle));
    }

    // The start-up: a tiny mailbox, TINY_RUNS runs per round.
    const std::string tiny_elm = settings.file("tiny.elm"), tiny_waffle = settings.file("tiny.waffle");
    Group tiny("Tiny mailbox (" + std::to_string(file_size(tiny_elm)) + " and " +
                   std::to_string(file_size(tiny_waffle)) + " bytes), " + std::to_string(settings.tiny_runs) +
                   " runs per round",
               settings.rounds, settings.tiny_runs, Group::Shown::milliseconds);
    tiny.add(program_tool(settings, "tolvane"), tiny_elm)
        .add({"cat of the Elm form", {"cat", "{in}"}, false, true}, tiny_elm)
        .add(program_tool(settings, "merisk"), tiny_waffle)
        .add({"cat of the Waffle form", {"cat", "{in}"}, false, true}, tiny_waffle);
    tiny.compare("tolvane / cat, tiny mailbox", "tolvane", "cat of the Elm form", goals["start-up"]);
    tiny.compare("merisk / cat, tiny mailbox", "merisk", "cat of the Waffle form", goals["start-up"]);
    groups.push_back(std::move(tiny));
    return groups;
}

// The wall time of `program` converting `copies` copies of `mailbox` one
// after the other, read from a pipe and written to a pipe that a child
// drains, so that gigabytes pass without landing anywhere.
double streamed(const std::string& program, const std::string& mailbox, int copies)
{
    int into[2], out_of[2];
    if (::pipe(into) != 0 || ::pipe(out_of) != 0) fail("pipe failed");
    pid_t feeder = ::fork();
    if (feeder == 0) {
        ::close(into[0]);
        ::close(out_of[0]);
        ::close(out_of[1]);
        std::vector<char> chunk(1 << 20);
        for (int n = 0; n < copies; ++n) {
            int fd = ::open(mailbox.c_str(), O_RDONLY);
            for (ssize_t got; (got = ::read(fd, chunk.data(), chunk.size())) > 0;)
                for (ssize_t put = 0; put < got;) {
                    ssize_t step = ::write(into[1], chunk.data() + put, static_cast<std::size_t>(got - put));
                    if (step <= 0) ::_exit(1);
                    put += step;
                }
            ::close(fd);
        }
        ::_exit(0);
    }
    pid_t drain = ::fork();
    if (drain == 0) {
        ::close(into[0]);
        ::close(into[1]);
        ::close(out_of[1]);
        std::vector<char> chunk(1 << 20);
        while (::read(out_of[0], chunk.data(), chunk.size()) > 0) {
        }
        ::_exit(0);
    }
    auto start = std::chrono::steady_clock::now();
    pid_t child = ::fork();
    if (child == 0) {
        ::dup2(into[0], 0);
        ::dup2(out_of[1], 1);
        int null_fd = ::open("/dev/null", O_WRONLY);
        ::dup2(null_fd, 2);
        for (int fd : {into[0], into[1], out_of[0], out_of[1], null_fd}) ::close(fd);
        ::execl(program.c_str(), program.c_str(), "/dev/stdin", "/dev/stdout", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    for (int fd : {into[0], into[1], out_of[0], out_of[1]}) ::close(fd);
    int status = 0;
    ::waitpid(child, &status, 0);
    auto stop = std::chrono::steady_clock::now();
    ::waitpid(feeder, nullptr, 0);
    ::waitpid(drain, nullptr, 0);
    check_status(status, {program});
    return std::chrono::duration<double>(stop - start).count();
}

// What each program takes, by name, on the realistic mailbox: the input
// that is streamed many times over and the large input of the memory
// figures.
struct ProgramOnMail {
    const char* name;
    std::string mailbox;
};

std::vector<ProgramOnMail> programs_on_mail(const std::vector<Input>& inputs)
{
    const Input& mail = input_named(inputs, "mail");
    return {{"tolvane", mail.elm}, {"merisk", mail.waffle}};
}

void print_heading(const Settings& settings, const std::vector<Input>& inputs)
{
    std::printf("Machine: %s\n", machine().c_str());
    for (const auto& mailbox : inputs)
        std::printf("%s: Elm mailbox %lld bytes (%.0f MiB), its Waffle form %lld bytes\n",
                    mailbox.label.c_str(), file_size(mailbox.elm),
                    static_cast<double>(file_size(mailbox.elm)) / MIB, file_size(mailbox.waffle));
    std::printf(
        "Files and outputs in %s; %d repetitions of %d rounds in rotating order after a warm-up round;\n"
        "times are medians of wall time per run, ratios the median of the repetitions' ratios\n\n",
        settings.work.c_str(), REPETITIONS, settings.rounds);
    std::printf("%-54s %11s %15s\n", "Time", "median", "throughput");
    std::fflush(stdout);
}

// The time per byte for the realistic mailbox once and sixteen times over
// (4 GiB at the default size), through pipes, in each repetition.
std::vector<Verdict> streaming(const Settings& settings, const std::vector<ProgramOnMail>& programs,
                               double goal)
{
    constexpr int COPIES = 16;
    std::printf("Streamed through pipes, realistic mail, medians of %d repetitions\n", REPETITIONS);
    std::vector<Verdict> verdicts;
    for (const auto& [name, mailbox] : programs) {
        std::string program = settings.program(name);
        std::vector<double> once, many, growth;
        for (int repetition = 0; repetition < REPETITIONS; ++repetition) {
            once.push_back(streamed(program, mailbox, 1));
            many.push_back(streamed(program, mailbox, COPIES));
            growth.push_back(many.back() / COPIES / once.back());
        }
        double total = static_cast<double>(file_size(mailbox)) * COPIES;
        std::printf("  %-52s %9.4f s  and %7.3f s for %.1f GiB\n", name, median(once), median(many),
                    total / MIB / 1024);
        verdicts.push_back({std::string(name) + " time per byte, 16 copies / 1", median(growth), goal});
    }
    return verdicts;
}

int print_ratios(const std::vector<Verdict>& verdicts)
{
    int missed = 0;
    std::printf("\n%-62s %7s   %-8s\n", "Ratio", "ratio", "goal");
    for (const auto& row : verdicts) {
        missed += !row.met();
        if (row.has_goal())
            std::printf("  %-60s %7.3f   <= %-5g %s\n", row.label.c_str(), row.figure, row.goal,
                        row.met() ? "met" : "MISSED");
        else
            std::printf("  %-60s %7.3f   (none)\n", row.label.c_str(), row.figure);
    }
    return missed;
}

// The peak memory of each program on the empty and on the large input,
// the largest of three runs each; the goal bounds the difference.
int memory(const Settings& settings, const std::vector<ProgramOnMail>& programs, double goal)
{
    const std::string empty = settings.file("empty");
    struct Peaks {
        std::string name;
        long empty = 0, large = 0;
    };
    std::vector<Peaks> peaks;
    for (const auto& [name, mailbox] : programs) {
        Tool program = program_tool(settings, name);
        Peaks peak{name};
        for (int repeat = 0; repeat < 3; ++repeat) {
            peak.empty = std::max(peak.empty, peak_memory(program, empty, settings.out()));
            peak.large = std::max(peak.large, peak_memory(program, mailbox, settings.out()));
        }
        peaks.push_back(peak);
    }
    ::unlink(settings.out().c_str());
    int missed = 0;
    std::printf("\n%-54s %9s %12s %12s   %-8s\n", "Peak resident memory (KiB)", "empty", "large",
                "difference", "goal");
    for (const auto& peak : peaks) {
        long difference = peak.large - peak.empty;
        bool met = static_cast<double>(difference) <= goal;
        missed += !met;
        std::printf("  %-52s %9ld %12ld %12ld   <= %-5g %s\n", peak.name.c_str(), peak.empty, peak.large,
                    difference, goal, met ? "met" : "MISSED");
    }
    return missed;
}

}  // namespace

int main(int argc, char** argv)
{
    // Every name is looked up here, before the first run.
    const Settings settings = settings_of(argc, argv);
    const std::vector<Input> inputs = inputs_of(settings);
    const std::vector<Group> groups = groups_of(settings, inputs);
    const std::vector<ProgramOnMail> on_mail = programs_on_mail(inputs);
    const double growth_goal = settings.goals["growth"], memory_goal = settings.goals["memory"];

    print_heading(settings, inputs);
    std::vector<Verdict> verdicts;
    for (const auto& group : groups)
        for (auto& verdict : group.run(settings.out())) verdicts.push_back(std::move(verdict));
    for (auto& verdict : streaming(settings, on_mail, growth_goal)) verdicts.push_back(std::move(verdict));
    int missed = print_ratios(verdicts);
    missed += memory(settings, on_mail, memory_goal);
    std::printf("\n%s\n", missed ? (std::to_string(missed) + " goal(s) missed.").c_str() : "Every goal met.");
    return 0;
}
