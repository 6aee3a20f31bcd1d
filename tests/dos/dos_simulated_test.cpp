// The DOS host's logic, built for this machine over the simulated DOS: the
// catalogue through the frame in this process, and every DOS call of a
// run made to fail in turn (a failed open, create, read, write, seek,
// close, device look or canonical name; a short write of a full disk; a
// critical error), checked against the fault expectations every host
// shares.

#include "catalogue/in_process.hpp"
#include "catalogue_rows.hpp"
#include "fault_check.hpp"
#include "merisk_profile.hpp"
#include "platform.hpp"
#include "simulated_dos.hpp"
#include "support.hpp"
#include "tolvane_profile.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using fault_check::Fault;
using fault_check::Finished;
using fault_check::PlannedFault;
using fault_check::Scenario;
using platform::dos::DosCalls;
using platform::dos::Result;

// The catalogue's DOS rows, a test a row.
class Catalogue : public testing::TestWithParam<catalogue::Row> {};

TEST_P(Catalogue, OverTheSimulatedDos)
{
    catalogue::InProcessRunner runner;
    ASSERT_EQ(runner.host(), catalogue::DOS);
    catalogue::expect_row(runner, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Row, Catalogue,
                         testing::ValuesIn(catalogue::rows_of(catalogue::cases_for(catalogue::DOS))),
                         catalogue::row_name);

// The faulty table: the simulated DOS, but for the call that is to fail.
struct Faulty {
    PlannedFault planned;
    bool active = false;
    std::map<std::string, long> made;  // calls of each kind
    std::string role;                  // of the call that failed; empty until then
    std::map<std::uint16_t, std::string> roles;
    std::map<std::uint16_t, int> seeks;
    std::string last_opened;  // the role of the last open, for its canonical name
};
Faulty faulty;

std::string role_of(std::uint16_t handle)
{
    if (handle == 1 || handle == 2) return "console";
    auto found = faulty.roles.find(handle);
    return found == faulty.roles.end() ? "other" : found->second;
}

std::string role_of_path(const char* path, bool writes)
{
    if (std::string(path) == "IN") return "input";
    if (std::string(path) == "OUT") return writes ? "output" : "probe";
    return "other";
}

// True when this call is the one to fail; `failure` then holds what it
// gives.
bool fails(const char* kind, const std::string& role, Result& failure)
{
    if (!faulty.active || ++faulty.made[kind] != faulty.planned.number || faulty.planned.call != kind)
        return false;
    faulty.role = role;
    const std::string& error = faulty.planned.error;
    if (error == "critical") {
        simulated_dos::critical_error();
        failure = {platform::dos::FAILED_BY_CRITICAL_HANDLER, true};
    } else {
        failure = {error == "EACCES" ? 5u : error == "EBADF" ? 6u : error == "ENOENT" ? 2u : 31u, true};
    }
    return true;
}

const DosCalls& real() { return simulated_dos::calls(); }

Result faulty_open(const char* path, std::uint8_t access)
{
    std::string role = role_of_path(path, access != 0);
    Result failure;
    if (fails("open", role, failure)) return failure;
    Result opened = real().open(path, access);
    if (!opened.failed) faulty.roles[static_cast<std::uint16_t>(opened.value)] = role;
    faulty.last_opened = role;
    return opened;
}

Result faulty_create_new(const char* path)
{
    Result failure;
    if (fails("create", "output", failure)) return failure;
    Result made = real().create_new(path);
    if (!made.failed) faulty.roles[static_cast<std::uint16_t>(made.value)] = "output";
    faulty.last_opened = "output";
    return made;
}

Result faulty_read(std::uint16_t handle, void* data, std::uint16_t count)
{
    Result failure;
    if (fails("read", role_of(handle), failure)) return failure;
    return real().read(handle, data, count);
}

// A short write takes half of what it was asked, without an error, and
// leaves the disk full: every later write takes nothing.
Result faulty_write(std::uint16_t handle, const void* data, std::uint16_t count)
{
    Result failure;
    if (fails("write", role_of(handle), failure)) {
        if (faulty.planned.error != "short") return failure;
        Result put = real().write(handle, data, static_cast<std::uint16_t>(count / 2));
        simulated_dos::set_free_bytes(0);
        return put;
    }
    return real().write(handle, data, count);
}

// The first seek of an appending file finds its size at the open; later
// ones come before each write-out.
Result faulty_seek_end(std::uint16_t handle)
{
    std::string role = role_of(handle);
    if (role == "output" && faulty.seeks[handle]++ == 0) role = "output opening";
    Result failure;
    if (fails("seek", role, failure)) return failure;
    return real().seek_end(handle);
}

// A handle whose close fails has been given back all the same.
Result faulty_close(std::uint16_t handle)
{
    Result failure;
    bool fail_it = fails("close", role_of(handle), failure);
    Result closed = real().close(handle);
    faulty.roles.erase(handle);
    faulty.seeks.erase(handle);
    return fail_it ? failure : closed;
}

Result faulty_device_information(std::uint16_t handle)
{
    Result failure;
    if (fails("identify", role_of(handle), failure)) return failure;
    return real().device_information(handle);
}

Result faulty_truename(const char* path, char* canonical)
{
    Result failure;
    if (fails("name", faulty.last_opened, failure)) return failure;
    return real().truename(path, canonical);
}

constexpr DosCalls FAULTY_CALLS = {
    faulty_open,  faulty_create_new,         faulty_read,     faulty_write, faulty_seek_end,
    faulty_close, faulty_device_information, faulty_truename, nullptr,      nullptr};

// The frame in this process over the simulated DOS, with the faulty table
// in place when there is a fault to make.
class DosHarness final : public fault_check::Harness {
  public:
    catalogue::Host host() const override { return catalogue::DOS; }
    Finished run(const test::Program& program, const Scenario& scenario, const std::string& input,
                 const PlannedFault* fault) override
    {
        test::ScratchDir dir;
        test::ScratchDir console;
        fault_check::lay_out(dir.path(), program, scenario, input);
        simulated_dos::start(dir.path(), console / "output", console / "error");
        platform::prepare_process();
        faulty = Faulty{};
        if (fault) {
            faulty.planned = *fault;
            faulty.active = true;
            DosCalls calls = FAULTY_CALLS;
            calls.fail_critical_errors = real().fail_critical_errors;
            calls.exit = real().exit;
            platform::dos::dos_calls = calls;
        }
        const ConverterProfile& profile =
            program.which == catalogue::Program::tolvane ? TOLVANE_PROFILE : MERISK_PROFILE;
        const char* const argv[] = {program.name, "IN", "OUT", nullptr};
        std::size_t block = fault && fault->block > 0 ? fault->block : DEFAULT_BLOCK_SIZE;
        Finished done;
        {
            test::Deadline deadline(std::string(program.name) + " over the simulated DOS");
            done.status = run_frame(profile, 3, argv, block);
        }
        platform::dos::dos_calls = real();
        EXPECT_EQ(simulated_dos::open_handles(), 0) << "every file is closed";
        EXPECT_FALSE(simulated_dos::asked_the_user()) << "a critical error asked the user";
        simulated_dos::stop();
        done.reported = !faulty.role.empty();
        done.role = faulty.role;
        done.output = test::read_file(console / "output");
        done.error = test::read_file(console / "error");
        fault_check::read_output(dir.path(), done);
        return done;
    }
};

using DosFaults = fault_check::Faults<DosHarness>;

TEST_P(DosFaults, Open)
{
    check({"open", "EACCES", files()});
    check({"open", "critical", files()});
}

TEST_P(DosFaults, Create)
{
    check({"create", "EACCES", {"output"}});
    check({"create", "critical", {"output"}});
}

TEST_P(DosFaults, Identify)
{
    std::set<std::string> roles = files();
    roles.insert("console");
    check({"identify", "EBADF", roles});
    check({"name", "EIO", files()});
}

TEST_P(DosFaults, Read)
{
    check({"read", "EIO", {"input"}});
    check({"read", "critical", {"input"}});
}

TEST_P(DosFaults, Write)
{
    check({"write", "EIO", {"output", "console"}});
    check({"write", "short", {"output", "console"}});
    check({"write", "critical", {"output", "console"}});
    check({"seek", "EIO", {"output opening", "output"}});
}

TEST_P(DosFaults, Close) { check({"close", "EBADF", files()}); }

INSTANTIATE_TEST_SUITE_P(BothPrograms, DosFaults, testing::Values(&test::tolvane(), &test::merisk()),
                         [](const auto& info) { return std::string(info.param->name); });

// DOS creates a file only when the open says it is not there.  Should the
// open of an existing output say so all the same, the file must not be
// created anew and so emptied: the output is refused, untouched.
TEST(SimulatedDos, OutputThatSeemsMissingIsNeverEmptied)
{
    DosHarness harness;
    for (const test::Program* program : {&test::tolvane(), &test::merisk()}) {
        // The probe of tolvane opens OUT first; the output's open is the
        // last open either program makes.
        const PlannedFault fault{"open", program->probes_output ? 3 : 2, "ENOENT", 0};
        Finished got = harness.run(*program, {"existing output", true, true}, program->rich_input, &fault);
        EXPECT_EQ(got.role, "output") << program->name;
        EXPECT_EQ(got.status, 1) << program->name;
        EXPECT_EQ(got.error, "Problems trying to open output file.\r\n\r\n") << program->name;
        EXPECT_EQ(test::show(got.out_bytes), test::show(program->earlier)) << program->name;
    }
}

}  // namespace
