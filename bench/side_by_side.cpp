// side_by_side BUILD WORK ROUNDS TINY_RUNS: times tolvane and merisk against
// a plain copy and the usual line-end tools, on the mailboxes that bench/run
// left in WORK (realistic mail, short lines, every line a delimiter run, one
// long line), and prints the medians, their ratios with their goals, the
// peak memory and how the time grows up to 4 GiB.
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
#include <string>
#include <vector>

namespace {

struct Tool {
    std::string label;
    std::vector<std::string> argv;  // "{in}" and "{out}" stand for the files
    bool input_on_stdin = false;
    bool output_on_stdout = false;
    std::vector<std::string> environment = {};  // NAME=value, added to the tool's own
};

std::string work;
std::string out_path() { return work + "/out"; }

[[noreturn]] void fail(const std::string& what)
{
    std::fprintf(stderr, "side_by_side: %s\n", what.c_str());
    std::exit(1);
}

std::vector<std::string> words_of(const Tool& tool, const std::string& in)
{
    std::vector<std::string> words;
    for (const auto& word : tool.argv) {
        std::string w = word;
        if (auto at = w.find("{in}"); at != std::string::npos) w.replace(at, 4, in);
        if (auto at = w.find("{out}"); at != std::string::npos) w.replace(at, 5, out_path());
        words.push_back(w);
    }
    return words;
}

// In the child: the console on /dev/null, the input or the output on the
// standard descriptors when the tool wants them there, then the tool.
[[noreturn]] void become(const Tool& tool, const std::string& in, std::vector<std::string>& words,
                         bool traced)
{
    auto redirect = [](int fd, const char* path, int flags) {
        int opened = ::open(path, flags, 0666);
        if (opened < 0 || ::dup2(opened, fd) < 0) ::_exit(126);
        ::close(opened);
    };
    redirect(0, tool.input_on_stdin ? in.c_str() : "/dev/null", O_RDONLY);
    redirect(1, tool.output_on_stdout ? out_path().c_str() : "/dev/null", O_WRONLY | O_CREAT | O_TRUNC);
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
double run_once(const Tool& tool, const std::string& in)
{
    ::unlink(out_path().c_str());
    std::vector<std::string> words = words_of(tool, in);
    auto start = std::chrono::steady_clock::now();
    pid_t child = ::fork();
    if (child < 0) fail("fork failed");
    if (child == 0) become(tool, in, words, false);
    int status = 0;
    if (::waitpid(child, &status, 0) != child) fail("waitpid failed");
    auto stop = std::chrono::steady_clock::now();
    check_status(status, words);
    return std::chrono::duration<double>(stop - start).count();
}

// The peak resident set of one run, in KiB, read when the tool exits.
long peak_memory(const Tool& tool, const std::string& in)
{
    ::unlink(out_path().c_str());
    std::vector<std::string> words = words_of(tool, in);
    pid_t child = ::fork();
    if (child < 0) fail("fork failed");
    if (child == 0) become(tool, in, words, true);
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

// Runs the group's tools in rotating order, `repeats` times per round, and
// gives each tool's median time.
std::vector<double> race(const std::vector<Tool>& tools, const std::vector<std::string>& inputs, int rounds,
                         int repeats)
{
    std::size_t n = tools.size();
    std::vector<std::vector<double>> times(n);
    for (int round = 0; round <= rounds; ++round) {
        for (int repeat = 0; repeat < repeats; ++repeat) {
            for (std::size_t k = 0; k < n; ++k) {
                std::size_t i = (k + static_cast<std::size_t>(round + repeat)) % n;
                double seconds = run_once(tools[i], inputs[i]);
                if (round > 0) times[i].push_back(seconds);  // round 0 warms up
            }
        }
    }
    ::unlink(out_path().c_str());
    std::vector<double> medians;
    for (const auto& series : times) medians.push_back(median(series));
    return medians;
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

int missed = 0;

void ratio_row(const std::string& label, double ratio, double target)
{
    bool met = ratio <= target;
    if (!met) ++missed;
    std::printf("  %-52s %7.3f   <= %-5g %s\n", label.c_str(), ratio, target, met ? "met" : "MISSED");
}

// The repetitions of a group's rounds, and the ratios taken from each.
constexpr int REPETITIONS = 3;

struct Ratio {
    std::string label;
    std::size_t tool, against;  // places in the group
    double target;
};

struct Figures {
    std::vector<double> times;   // each tool's median over the repetitions
    std::vector<double> ratios;  // the median of each ratio over the repetitions
};

// Races the group REPETITIONS times and takes each ratio in each.
Figures repeated_race(const std::vector<Tool>& tools, const std::vector<std::string>& inputs,
                      const std::vector<Ratio>& ratios, int rounds, int repeats)
{
    std::vector<std::vector<double>> times(tools.size()), each_ratio(ratios.size());
    for (int repetition = 0; repetition < REPETITIONS; ++repetition) {
        std::vector<double> medians = race(tools, inputs, rounds, repeats);
        for (std::size_t i = 0; i < tools.size(); ++i) times[i].push_back(medians[i]);
        for (std::size_t r = 0; r < ratios.size(); ++r)
            each_ratio[r].push_back(medians[ratios[r].tool] / medians[ratios[r].against]);
    }
    Figures figures;
    for (const auto& series : times) figures.times.push_back(median(series));
    for (const auto& series : each_ratio) figures.ratios.push_back(median(series));
    return figures;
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

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 5) fail("usage: side_by_side BUILD WORK ROUNDS TINY_RUNS");
    std::string build = argv[1];
    work = argv[2];
    int rounds = std::atoi(argv[3]);
    int tiny_runs = std::atoi(argv[4]);
    if (rounds < 1 || tiny_runs < 1) fail("ROUNDS and TINY_RUNS must be at least 1");

    std::string tolvane = build + "/tolvane", merisk = build + "/merisk";
    std::string tiny_elm = work + "/tiny.elm", tiny_waffle = work + "/tiny.waffle";
    std::string empty = work + "/empty";
    const double mib = 1024.0 * 1024.0;

    // The four mailboxes, each with its goal against dd: realistic mail and
    // short lines are also measured against the line-end tools, and the
    // long line with glibc's `rep movsb` copies turned off too.
    struct Input {
        std::string label;
        std::string elm, waffle;
        double goal;
        bool line_end_tools;
        bool without_rep_movsb;
    };
    auto input = [&](const std::string& label, const char* name, double goal, bool tools, bool tunable) {
        return Input{label, work + "/" + name + ".elm", work + "/" + name + ".waffle", goal, tools, tunable};
    };
    const std::string line_size =
        std::to_string(std::lround(static_cast<double>(file_size(work + "/line.elm")) / mib));
    const Input inputs[] = {
        input("realistic mail", "mail", 1.2, true, false),
        input("short lines", "short", 1.35, true, false),
        input("every line a delimiter run", "runs", 2.0, false, false),
        input("one " + line_size + " MiB line", "line", 1.15, false, true),
    };

    std::printf("Machine: %s\n", machine().c_str());
    for (const auto& mailbox : inputs)
        std::printf("%s: Elm mailbox %lld bytes (%.0f MiB), its Waffle form %lld bytes\n",
                    mailbox.label.c_str(), file_size(mailbox.elm),
                    static_cast<double>(file_size(mailbox.elm)) / mib, file_size(mailbox.waffle));
    std::printf(
        "Files and outputs in %s; %d repetitions of %d rounds in rotating order after a warm-up round;\n"
        "times are medians of wall time per run, ratios the median of the repetitions' ratios\n\n",
        work.c_str(), REPETITIONS, rounds);
    std::fflush(stdout);

    const Tool dd{"dd bs=64K", {"dd", "if={in}", "of={out}", "bs=64K", "status=none"}};
    const Tool cat{"cat", {"cat", "{in}"}, false, true};
    const std::vector<std::string> no_rep_movsb = {
        "GLIBC_TUNABLES=glibc.cpu.x86_rep_movsb_threshold=4194304"};
    const char* const no_rep_movsb_label = " (rep movsb off)";

    auto time_row = [&](const std::string& label, double seconds, long long bytes) {
        std::printf("  %-52s %9.4f s %9.0f MiB/s\n", label.c_str(), seconds,
                    static_cast<double>(bytes) / mib / seconds);
    };
    struct Result {
        std::string label;
        double ratio, target;
    };
    std::vector<Result> results;
    // One group of tools on one file: their times, and the ratios of each
    // to the tools named for it.
    auto group = [&](const std::string& heading, const std::vector<Tool>& tools, const std::string& file,
                     const std::vector<Ratio>& ratios) {
        Figures figures =
            repeated_race(tools, std::vector<std::string>(tools.size(), file), ratios, rounds, 1);
        std::printf("%s\n", heading.c_str());
        for (std::size_t i = 0; i < tools.size(); ++i)
            time_row(tools[i].label, figures.times[i], file_size(file));
        std::fflush(stdout);
        for (std::size_t r = 0; r < ratios.size(); ++r)
            results.push_back({ratios[r].label, figures.ratios[r], ratios[r].target});
    };

    std::printf("%-54s %11s %15s\n", "Time", "median", "throughput");
    for (const auto& mailbox : inputs) {
        std::string of = std::string(", ") + mailbox.label;
        std::vector<Tool> elm_tools = {{"tolvane", {tolvane, "{in}", "{out}"}}, dd};
        std::vector<Tool> waffle_tools = {{"merisk", {merisk, "{in}", "{out}"}}, dd};
        std::vector<Ratio> elm_ratios = {{"tolvane / dd bs=64K" + of, 0, 1, mailbox.goal}};
        std::vector<Ratio> waffle_ratios = {{"merisk / dd bs=64K" + of, 0, 1, mailbox.goal}};
        if (mailbox.without_rep_movsb) {
            elm_tools.push_back({std::string("tolvane") + no_rep_movsb_label,
                                 {tolvane, "{in}", "{out}"},
                                 false,
                                 false,
                                 no_rep_movsb});
            waffle_tools.push_back({std::string("merisk") + no_rep_movsb_label,
                                    {merisk, "{in}", "{out}"},
                                    false,
                                    false,
                                    no_rep_movsb});
            elm_ratios.push_back(
                {"tolvane" + std::string(no_rep_movsb_label) + " / dd" + of, 2, 1, mailbox.goal});
            waffle_ratios.push_back(
                {"merisk" + std::string(no_rep_movsb_label) + " / dd" + of, 2, 1, mailbox.goal});
        }
        if (mailbox.line_end_tools) {
            elm_tools.push_back({"unix2dos -f", {"unix2dos", "-q", "-f", "-n", "{in}", "{out}"}});
            waffle_tools.push_back({"dos2unix -f", {"dos2unix", "-q", "-f", "-n", "{in}", "{out}"}});
            waffle_tools.push_back({"tr -d '\\r'", {"tr", "-d", "\\r"}, true, true});
            elm_ratios.push_back({"tolvane / unix2dos -f" + of, 0, 2, 0.1});
            waffle_ratios.push_back({"merisk / dos2unix -f" + of, 0, 2, 0.1});
            waffle_ratios.push_back({"merisk / tr -d '\\r'" + of, 0, 3, 0.4});
        }
        group(std::string("Elm mailbox, ") + mailbox.label + " (tolvane's input)", elm_tools, mailbox.elm,
              elm_ratios);
        group(std::string("Waffle mailbox, ") + mailbox.label + " (merisk's input)", waffle_tools,
              mailbox.waffle, waffle_ratios);
    }

    // The start-up: a tiny mailbox, TINY_RUNS runs per round.
    std::vector<Tool> tiny_tools = {
        {"tolvane", {tolvane, "{in}", "{out}"}},
        cat,
        {"merisk", {merisk, "{in}", "{out}"}},
        cat,
    };
    Figures tiny =
        repeated_race(tiny_tools, {tiny_elm, tiny_elm, tiny_waffle, tiny_waffle},
                      {{"tolvane / cat, tiny mailbox", 0, 1, 1.2}, {"merisk / cat, tiny mailbox", 2, 3, 1.2}},
                      rounds, tiny_runs);
    std::printf("Tiny mailbox (%lld and %lld bytes), %d runs per round\n", file_size(tiny_elm),
                file_size(tiny_waffle), tiny_runs);
    const char* tiny_labels[] = {"tolvane", "cat of the Elm form", "merisk", "cat of the Waffle form"};
    for (std::size_t i = 0; i < tiny_tools.size(); ++i)
        std::printf("  %-52s %9.3f ms\n", tiny_labels[i], tiny.times[i] * 1000);
    results.push_back({"tolvane / cat, tiny mailbox", tiny.ratios[0], 1.2});
    results.push_back({"merisk / cat, tiny mailbox", tiny.ratios[1], 1.2});

    // The time per byte for the realistic mailbox once and sixteen times
    // over (4 GiB at the default size), through pipes, in each repetition.
    const Input& mail = inputs[0];
    const int copies = 16;
    std::printf("Streamed through pipes, realistic mail, medians of %d repetitions\n", REPETITIONS);
    const std::pair<const char*, std::string> streaming[] = {{"tolvane", mail.elm}, {"merisk", mail.waffle}};
    for (const auto& [name, mailbox] : streaming) {
        std::string program = build + "/" + name;
        std::vector<double> once, many, growth;
        for (int repetition = 0; repetition < REPETITIONS; ++repetition) {
            once.push_back(streamed(program, mailbox, 1));
            many.push_back(streamed(program, mailbox, copies));
            growth.push_back(many.back() / copies / once.back());
        }
        double total = static_cast<double>(file_size(mailbox)) * copies;
        std::printf("  %-52s %9.4f s  and %7.3f s for %.1f GiB\n", name, median(once), median(many),
                    total / mib / 1024);
        results.push_back({std::string(name) + " time per byte, 16 copies / 1", median(growth), 1.15});
    }

    std::printf("\n%-54s %7s   %-8s\n", "Ratio", "ratio", "goal");
    for (const auto& row : results) ratio_row(row.label, row.ratio, row.target);

    // The peak memory of each program on the empty and on the large input.
    const Tool programs[] = {{"tolvane", {tolvane, "{in}", "{out}"}}, {"merisk", {merisk, "{in}", "{out}"}}};
    const std::string large_inputs[] = {mail.elm, mail.waffle};
    long peak[2][2] = {};
    for (int i = 0; i < 2; ++i)
        for (int repeat = 0; repeat < 3; ++repeat) {
            peak[i][0] = std::max(peak[i][0], peak_memory(programs[i], empty));
            peak[i][1] = std::max(peak[i][1], peak_memory(programs[i], large_inputs[i]));
        }
    ::unlink(out_path().c_str());
    std::printf("\n%-54s %9s %12s %12s   %-8s\n", "Peak resident memory (KiB)", "empty", "large",
                "difference", "goal");
    for (int i = 0; i < 2; ++i) {
        long difference = peak[i][1] - peak[i][0];
        bool met = difference <= 256;
        if (!met) ++missed;
        std::printf("  %-52s %9ld %12ld %12ld   <= 256   %s\n", programs[i].label.c_str(), peak[i][0],
                    peak[i][1], difference, met ? "met" : "MISSED");
    }
    std::printf("\n%s\n", missed ? (std::to_string(missed) + " goal(s) missed.").c_str() : "Every goal met.");
    return 0;
}
