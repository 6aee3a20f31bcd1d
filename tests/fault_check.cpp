#include "fault_check.hpp"

#include "catalogue/check.hpp"
#include "catalogue/faults.hpp"
#include "support.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace fault_check {

namespace {

using catalogue::FaultExpectation;
using catalogue::FaultOutcome;
using catalogue::FaultOutput;

const Scenario SCENARIOS[] = {
    {"new output", true, false},
    {"existing output", true, true},
    {"missing input", false, false},
};

// The block sizes: the host's, and one that makes a short mailbox take
// many reads and writes.
const std::size_t BLOCKS[] = {0, 4};

bool begins(const std::string& whole, const std::string& part)
{
    return whole.compare(0, part.size(), part) == 0;
}

// A run that made no fault must be the clean run.
void expect_clean(const Finished& got, const Finished& clean, const char* why)
{
    EXPECT_FALSE(got.reported) << why;
    EXPECT_EQ(got.status, clean.status) << why;
    EXPECT_EQ(got.output, clean.output) << why;
    EXPECT_EQ(got.error, clean.error) << why;
    EXPECT_EQ(got.output_exists, clean.output_exists) << why;
    EXPECT_EQ(test::show(got.out_bytes), test::show(clean.out_bytes)) << why;
}

struct Context {
    catalogue::Host host;
    const test::Program& program;
    const Finished& clean;
    const std::string& before;  // what the output held first
    const std::string& as_new;
    const std::set<std::string>& read_prefixes;
};

void expect_console(const Context& c, const FaultExpectation& expect, const Finished& got)
{
    const std::string& shown_banner = catalogue::on_console(catalogue::banner_of(c.program.which), c.host);
    switch (expect.outcome) {
    case FaultOutcome::clean:
        EXPECT_EQ(got.status, c.clean.status);
        if (expect.output == FaultOutput::console_prefix) {
            EXPECT_TRUE(begins(c.clean.output, got.output)) << got.output;
            EXPECT_TRUE(begins(c.clean.error, got.error)) << got.error;
        } else {
            EXPECT_EQ(got.output, c.clean.output);
            EXPECT_EQ(got.error, c.clean.error);
        }
        break;
    case FaultOutcome::success:
        EXPECT_EQ(got.status, 0);
        EXPECT_EQ(got.output, shown_banner + catalogue::on_console(catalogue::success("IN", "OUT"), c.host));
        EXPECT_EQ(got.error, "");
        break;
    case FaultOutcome::open_input:
    case FaultOutcome::open_output:
    case FaultOutcome::close: {
        const catalogue::Text& message = expect.outcome == FaultOutcome::open_input ? catalogue::OPEN_INPUT
                                         : expect.outcome == FaultOutcome::open_output
                                             ? catalogue::OPEN_OUTPUT
                                             : catalogue::CLOSE;
        EXPECT_EQ(got.status, 1);
        EXPECT_EQ(got.output, shown_banner) << "nothing is reported as success";
        EXPECT_EQ(got.error, catalogue::on_console(message, c.host));
        break;
    }
    }
}

void expect_output(const Context& c, const FaultExpectation& expect, const Finished& got)
{
    switch (expect.output) {
    case FaultOutput::clean:
    case FaultOutput::console_prefix:
        EXPECT_EQ(test::show(got.out_bytes), test::show(c.clean.out_bytes));
        break;
    case FaultOutput::as_new: EXPECT_EQ(test::show(got.out_bytes), test::show(c.as_new)); break;
    case FaultOutput::missing:
        EXPECT_EQ(got.output_exists, !c.before.empty());
        EXPECT_EQ(got.out_bytes, c.before);
        break;
    case FaultOutput::untouched: EXPECT_EQ(got.out_bytes, c.before); break;
    case FaultOutput::read_prefix:
        EXPECT_TRUE(c.read_prefixes.count(got.out_bytes)) << test::show(got.out_bytes);
        break;
    case FaultOutput::write_prefix:
        EXPECT_TRUE(begins(got.out_bytes, c.before));
        EXPECT_TRUE(begins(c.clean.out_bytes, got.out_bytes)) << test::show(got.out_bytes);
        EXPECT_LT(got.out_bytes.size(), c.clean.out_bytes.size()) << "a failed write loses its bytes";
        break;
    }
}

}  // namespace

void lay_out(const std::string& folder, const test::Program& program, const Scenario& scenario,
             const std::string& input)
{
    if (scenario.input_exists) test::write_file(folder + "/IN", input);
    if (scenario.output_exists) test::write_file(folder + "/OUT", program.earlier);
}

void read_output(const std::string& folder, Finished& done)
{
    done.output_exists = test::exists(folder + "/OUT");
    if (done.output_exists) done.out_bytes = test::read_file(folder + "/OUT");
}

void check_faults(Harness& harness, const test::Program& program, const Fault& fault)
{
    std::set<std::string> roles_failed;
    const std::string input = program.rich_input;
    for (const auto& scenario : SCENARIOS) {
        const Finished clean = harness.run(program, scenario, input, nullptr);
        Scenario new_output = scenario;
        new_output.output_exists = false;
        const std::string before = scenario.output_exists ? program.earlier : "";
        const std::string as_new = before + harness.run(program, new_output, input, nullptr).out_bytes;
        // What the conversion of each beginning of the input leaves.
        std::set<std::string> read_prefixes;
        for (std::size_t length = 0; length <= input.size(); ++length)
            read_prefixes.insert(harness.run(program, scenario, input.substr(0, length), nullptr).out_bytes);
        const Context context{harness.host(), program, clean, before, as_new, read_prefixes};

        for (std::size_t block : BLOCKS) {
            const PlannedFault no_fault{fault.call, 0, fault.error, block};
            expect_clean(harness.run(program, scenario, input, &no_fault), clean,
                         "the harness without a fault");
            for (long n = 1;; ++n) {
                const PlannedFault planned{fault.call, n, fault.error, block};
                const Finished got = harness.run(program, scenario, input, &planned);
                SCOPED_TRACE(std::string(program.name) + ", " + scenario.name + ", block " +
                             std::to_string(block) + ": " + fault.call + " " + std::to_string(n) +
                             " fails with " + fault.error + " (" + (got.reported ? got.role : "not reached") +
                             ")");
                if (!got.reported) {
                    expect_clean(got, clean, "fewer calls than n");
                    break;
                }
                ASSERT_LT(n, 10000) << "the run never ends";
                roles_failed.insert(got.role);
                const FaultExpectation* expect =
                    catalogue::fault_expectation(fault.call, fault.error, got.role);
                ASSERT_NE(expect, nullptr) << "a fault in a call for " << got.role << " is not in the table";
                expect_console(context, *expect, got);
                expect_output(context, *expect, got);
            }
        }
    }
    for (const auto& role : fault.roles)
        EXPECT_TRUE(roles_failed.count(role)) << fault.call << " for " << role << " never failed";
}

}  // namespace fault_check
