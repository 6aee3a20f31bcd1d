// Every system call of a run made to fail in turn, for both programs: the
// fault runner (fault_runner.cpp) runs a program with the Nth open, read,
// write, close or identify (fstat, GetFileInformationByHandle) failing, for N from 1 until the run no longer
// makes an Nth such call.  Each time the process must end with the right
// message and status, never claim success after a fault that lost bytes,
// and leave in the output only bytes that a clean run would have written.

#include "programs.hpp"
#include "support.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using test::bytes;

const std::string OPEN_INPUT = test::on_console("Problems trying to open input file.\n\n");
const std::string OPEN_OUTPUT = test::on_console("Problems trying to open output file.\n\n");
const std::string CLOSE = test::on_console("Problems trying to close files.\n\n");

#ifdef _WIN32
constexpr bool HOST_INTERRUPTS_CALLS = false;    // no EINTR
constexpr bool CONSOLES_ARE_IDENTIFIED = false;  // GetFileType alone, which cannot fail
#else
constexpr bool HOST_INTERRUPTS_CALLS = true;
constexpr bool CONSOLES_ARE_IDENTIFIED = true;
#endif

// How a run with a fault ends, and what it leaves in the output.
enum class Outcome { clean, success, open_input, open_output, close };
enum class Output {
    clean,          // what the run without a fault leaves
    as_new,         // the conversion as if the output had been missing
    untouched,      // as it was; an output the failed open created is empty
    missing,        // as it was: a missing output is not created
    read_prefix,    // the conversion of a beginning of the input
    write_prefix,   // a beginning of the clean conversion
    console_prefix  // the clean output; each console stream a beginning of its clean text
};

struct Expectation {
    const char* call;
    const char* error;  // "*": any
    const char* role;   // what the failing call was for; "*": anything
    Outcome outcome;
    Output output;
};

// A console that cannot be written is ignored, and so is the probe's close.
// A probe that fails, in its open or in the look that tells a folder from
// a file, counts as a missing output.  A look at a standard descriptor
// that fails at start-up makes the frame open /dev/null, in case the
// descriptor was closed; it is open, so /dev/null gets another number and
// is closed again, and the run is the clean one.  A file whose look fails
// is refused, since it might be a folder.  An interrupted open,
// read or write is made again.  Every other fault ends the run with the
// message of its step.
const Expectation EXPECTATIONS[] = {
    {"open", "EINTR", "*", Outcome::clean, Output::clean},  // retried
    {"open", "*", "input", Outcome::open_input, Output::missing},
    {"open", "*", "probe", Outcome::success, Output::as_new},
    {"open", "*", "output", Outcome::open_output, Output::untouched},
    {"identify", "*", "console", Outcome::clean, Output::clean},
    {"identify", "*", "input", Outcome::open_input, Output::missing},
    {"identify", "*", "probe", Outcome::success, Output::as_new},
    {"identify", "*", "output", Outcome::open_output, Output::untouched},
    {"read", "EINTR", "*", Outcome::clean, Output::clean},  // retried
    {"read", "*", "input", Outcome::close, Output::read_prefix},
    {"write", "EINTR", "*", Outcome::clean, Output::clean},  // retried
    {"write", "*", "output", Outcome::close, Output::write_prefix},
    {"write", "*", "console", Outcome::clean, Output::console_prefix},
    {"close", "*", "input", Outcome::close, Output::clean},
    {"close", "*", "output", Outcome::close, Output::clean},
    {"close", "*", "probe", Outcome::clean, Output::clean},
};

const Expectation* expectation_for(const std::string& call, const std::string& error, const std::string& role)
{
    for (const auto& row : EXPECTATIONS)
        if (call == row.call && (row.error == std::string("*") || error == row.error) &&
            (row.role == std::string("*") || role == row.role))
            return &row;
    return nullptr;
}

struct Fault {
    const char* call;
    const char* error;
    std::set<std::string> roles;  // each must fail in some run
};

struct Scenario {
    const char* name;
    bool input_exists;
    bool output_exists;
};
const Scenario SCENARIOS[] = {
    {"new output", true, false},
    {"existing output", true, true},
    {"missing input", false, false},
};

// The block sizes: the normal one, and one that makes a short
// mailbox take many reads and writes.
const char* const BLOCKS[] = {"0", "4"};

// What one run left: its console, its status and its output file.
struct Finished {
    test::RunResult result;
    bool output_exists = false;
    std::string output;
    bool reported = false;
    std::string role;
};

class Faults : public testing::TestWithParam<const test::Program*> {
  protected:
    const test::Program& program() const { return *GetParam(); }

    // Runs the real program (no `fault`) or the fault runner on the
    // scenario, with `input` in the input file.
    Finished run(const Scenario& scenario, const std::string& input, const std::vector<std::string>* fault)
    {
        test::ScratchDir dir;
        if (scenario.input_exists) test::write_file(dir / "in", input);
        if (scenario.output_exists) test::write_file(dir / "out", program().earlier);
        test::RunOptions options;
        options.working_dir = dir.path();
        Finished done;
        if (fault) {
            std::vector<std::string> args = *fault;
            args.insert(args.end(), {dir / "report", program().name, "in", "out"});
            done.result = test::run(FAULT_RUNNER, args, options);
            done.reported = test::exists(dir / "report");
            if (done.reported) done.role = test::read_file(dir / "report");
        } else {
            done.result = test::run(program().path, {"in", "out"}, options);
        }
        done.output_exists = test::exists(dir / "out");
        if (done.output_exists) done.output = test::read_file(dir / "out");
        return done;
    }

    void check_faults(const Fault& fault);
    void expect_console(const Expectation& expect, const test::RunResult& result,
                        const test::RunResult& clean) const;
    void expect_output(const Expectation& expect, const Finished& got, const Finished& clean,
                       const std::string& before, const std::string& as_new,
                       const std::set<std::string>& read_prefixes) const;
};

// A run that made no fault must be the real program's clean run.
void expect_clean(const Finished& got, const Finished& clean, const char* why)
{
    EXPECT_FALSE(got.reported) << why;
    EXPECT_EQ(got.result.status, clean.result.status) << why;
    EXPECT_EQ(got.result.output, clean.result.output) << why;
    EXPECT_EQ(got.result.error, clean.result.error) << why;
    EXPECT_EQ(got.output_exists, clean.output_exists) << why;
    EXPECT_EQ(test::show(got.output), test::show(clean.output)) << why;
}

std::string prefix_of(const std::string& text, std::size_t length) { return text.substr(0, length); }
bool begins(const std::string& whole, const std::string& part)
{
    return whole.compare(0, part.size(), part) == 0;
}

// The console and the status of a run with a fault.
void Faults::expect_console(const Expectation& expect, const test::RunResult& result,
                            const test::RunResult& clean) const
{
    switch (expect.outcome) {
    case Outcome::clean:
        EXPECT_EQ(result.status, clean.status);
        if (expect.output == Output::console_prefix) {
            EXPECT_TRUE(begins(clean.output, result.output)) << result.output;
            EXPECT_TRUE(begins(clean.error, result.error)) << result.error;
        } else {
            EXPECT_EQ(result.output, clean.output);
            EXPECT_EQ(result.error, clean.error);
        }
        break;
    case Outcome::success:
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.output,
                  program().banner + test::on_console("Successful conversion of in to out.\n\n"));
        EXPECT_EQ(result.error, "");
        break;
    case Outcome::open_input:
    case Outcome::open_output:
    case Outcome::close: {
        const std::string& message = expect.outcome == Outcome::open_input    ? OPEN_INPUT
                                     : expect.outcome == Outcome::open_output ? OPEN_OUTPUT
                                                                              : CLOSE;
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.output, program().banner) << "nothing is reported as success";
        EXPECT_EQ(result.error, message);
        break;
    }
    }
}

// The output file of a run with a fault; `before` is what it held first.
void Faults::expect_output(const Expectation& expect, const Finished& got, const Finished& clean,
                           const std::string& before, const std::string& as_new,
                           const std::set<std::string>& read_prefixes) const
{
    switch (expect.output) {
    case Output::clean:
    case Output::console_prefix: EXPECT_EQ(test::show(got.output), test::show(clean.output)); break;
    case Output::as_new: EXPECT_EQ(test::show(got.output), test::show(as_new)); break;
    case Output::missing:
        EXPECT_EQ(got.output_exists, !before.empty());
        EXPECT_EQ(got.output, before);
        break;
    case Output::untouched: EXPECT_EQ(got.output, before); break;
    case Output::read_prefix: EXPECT_TRUE(read_prefixes.count(got.output)) << test::show(got.output); break;
    case Output::write_prefix:
        EXPECT_TRUE(begins(got.output, before));
        EXPECT_TRUE(begins(clean.output, got.output)) << test::show(got.output);
        EXPECT_LT(got.output.size(), clean.output.size()) << "a failed write loses its bytes";
        break;
    }
}

void Faults::check_faults(const Fault& fault)
{
    std::set<std::string> roles_failed;
    for (const auto& scenario : SCENARIOS) {
        const std::string input = program().rich_input;
        const Finished clean = run(scenario, input, nullptr);
        Scenario new_output = scenario;
        new_output.output_exists = false;
        const std::string before = scenario.output_exists ? program().earlier : "";
        const std::string as_new = before + run(new_output, input, nullptr).output;
        // What the conversion of each beginning of the input leaves.
        std::set<std::string> read_prefixes;
        for (std::size_t length = 0; length <= input.size(); ++length)
            read_prefixes.insert(run(scenario, prefix_of(input, length), nullptr).output);

        for (const char* block : BLOCKS) {
            const std::vector<std::string> no_fault = {fault.call, "0", fault.error, block};
            expect_clean(run(scenario, input, &no_fault), clean, "the runner without a fault");
            for (long n = 1;; ++n) {
                const std::vector<std::string> args = {fault.call, std::to_string(n), fault.error, block};
                const Finished got = run(scenario, input, &args);
                SCOPED_TRACE(std::string(program().name) + ", " + scenario.name + ", block " + block + ": " +
                             fault.call + " " + std::to_string(n) + " fails with " + fault.error + " (" +
                             (got.reported ? got.role : "not reached") + ")");
                if (!got.reported) {
                    expect_clean(got, clean, "fewer calls than n");
                    break;
                }
                ASSERT_LT(n, 10000) << "the run never ends";
                roles_failed.insert(got.role);
                const Expectation* expect = expectation_for(fault.call, fault.error, got.role);
                ASSERT_NE(expect, nullptr) << "a fault in a call for " << got.role << " is not in the table";

                expect_console(*expect, got.result, clean.result);
                expect_output(*expect, got, clean, before, as_new, read_prefixes);
            }
        }
    }
    for (const auto& role : fault.roles)
        EXPECT_TRUE(roles_failed.count(role)) << fault.call << " for " << role << " never failed";
}

TEST_P(Faults, Open)
{
    std::set<std::string> roles = {"input", "output"};
    if (program().probes_output) roles.insert("probe");
    check_faults({"open", "EACCES", roles});
    check_faults({"open", "EMFILE", roles});
    if (HOST_INTERRUPTS_CALLS) check_faults({"open", "EINTR", {}});
}

TEST_P(Faults, Identify)
{
    std::set<std::string> roles = {"input", "output"};
    if (CONSOLES_ARE_IDENTIFIED) roles.insert("console");
    if (program().probes_output) roles.insert("probe");
    check_faults({"identify", "EBADF", roles});
    check_faults({"identify", "EIO", roles});
}

TEST_P(Faults, Read)
{
    check_faults({"read", "EIO", {"input"}});
    if (HOST_INTERRUPTS_CALLS) check_faults({"read", "EINTR", {}});
}

TEST_P(Faults, Write)
{
    check_faults({"write", "ENOSPC", {"output", "console"}});
    if (HOST_INTERRUPTS_CALLS) check_faults({"write", "EINTR", {}});
}

TEST_P(Faults, Close)
{
    std::set<std::string> roles = {"input", "output"};
    if (program().probes_output) roles.insert("probe");
    check_faults({"close", "EIO", roles});
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, Faults, testing::Values(&test::tolvane(), &test::merisk()),
                         [](const auto& info) { return std::string(info.param->name); });

}  // namespace
