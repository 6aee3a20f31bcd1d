// Every system call of a run made to fail in turn, for both programs, on
// POSIX and Windows: the fault runner (fault_runner.cpp) runs a program
// with the Nth open, read, write, close or identify (fstat,
// GetFileInformationByHandle) failing through the host's call table.

#include "fault_check.hpp"
#include "support.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

using fault_check::Fault;
using fault_check::Finished;
using fault_check::PlannedFault;
using fault_check::Scenario;

#ifdef _WIN32
constexpr bool HOST_INTERRUPTS_CALLS = false;    // no EINTR
constexpr bool CONSOLES_ARE_IDENTIFIED = false;  // GetFileType alone, which cannot fail
#else
constexpr bool HOST_INTERRUPTS_CALLS = true;
constexpr bool CONSOLES_ARE_IDENTIFIED = true;
#endif

// The real program for a clean run, the fault runner for one with a fault.
class ProcessHarness final : public fault_check::Harness {
  public:
    catalogue::Host host() const override { return test::HOST; }
    Finished run(const test::Program& program, const Scenario& scenario, const std::string& input,
                 const PlannedFault* fault) override
    {
        test::ScratchDir dir;
        fault_check::lay_out(dir.path(), program, scenario, input);
        test::RunOptions options;
        options.working_dir = dir.path();
        test::RunResult result;
        Finished done;
        if (fault) {
            std::vector<std::string> args = {fault->call,    std::to_string(fault->number),
                                             fault->error,   std::to_string(fault->block),
                                             dir / "report", program.name,
                                             "IN",           "OUT"};
            result = test::run(FAULT_RUNNER, args, options);
            done.reported = test::exists(dir / "report");
            if (done.reported) done.role = test::read_file(dir / "report");
        } else {
            result = test::run(program.path, {"IN", "OUT"}, options);
        }
        done.status = result.status;
        done.output = result.output;
        done.error = result.error;
        fault_check::read_output(dir.path(), done);
        return done;
    }
};

using Faults = fault_check::Faults<ProcessHarness>;

TEST_P(Faults, Open)
{
    check({"open", "EACCES", files()});
    check({"open", "EMFILE", files()});
    if (HOST_INTERRUPTS_CALLS) check({"open", "EINTR", {}});
}

TEST_P(Faults, Identify)
{
    std::set<std::string> roles = files();
    if (CONSOLES_ARE_IDENTIFIED) roles.insert("console");
    check({"identify", "EBADF", roles});
    check({"identify", "EIO", roles});
}

TEST_P(Faults, Read)
{
    check({"read", "EIO", {"input"}});
    if (HOST_INTERRUPTS_CALLS) check({"read", "EINTR", {}});
}

TEST_P(Faults, Write)
{
    check({"write", "ENOSPC", {"output", "console"}});
    if (HOST_INTERRUPTS_CALLS) check({"write", "EINTR", {}});
}

TEST_P(Faults, Close) { check({"close", "EIO", files()}); }

INSTANTIATE_TEST_SUITE_P(BothPrograms, Faults, testing::Values(&test::tolvane(), &test::merisk()),
                         [](const auto& info) { return std::string(info.param->name); });

}  // namespace
