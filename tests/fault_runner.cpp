// fault_runner CALL N ERROR BLOCK REPORT PROGRAM [ARGUMENT...]
//
// Runs tolvane or merisk (PROGRAM) in this process with its arguments, as
// the real program would, but through a call table in which the Nth call
// of kind CALL (open, read, write, close or identify) fails with the
// error named by ERROR.  BLOCK, when not 0, is the block size of the
// files, so that a short mailbox still takes many reads and writes.  When
// the fault is made, REPORT is written with what the failing call was
// for.  A run that makes fewer than N such calls makes no fault and
// writes no report.
//
// Only this test program reads these settings; tolvane and merisk
// themselves take nothing but their two paths.

#include "fault_runner.hpp"

#include "merisk_profile.hpp"
#include "tolvane_profile.hpp"

#include <cstdlib>
#include <fstream>
#include <map>

namespace faults {

std::string_view inpath;
std::string_view outpath;
int error = 0;

namespace {

const char* const CALL_NAMES[CALLS] = {"open", "read", "write", "close", "identify"};

int failing_call = CALLS;
long failing_number = 0;
std::string report;
long made[CALLS] = {};
std::map<platform::FileHandle, std::string> roles;

}  // namespace

bool fails_now(Call call, const std::string& role)
{
    if (++made[call] != failing_number || call != failing_call) return false;
    std::ofstream(report, std::ios::binary) << role;
    return true;
}

void opened(platform::FileHandle file, const std::string& role) { roles[file] = role; }
void closed(platform::FileHandle file) { roles.erase(file); }

std::string role_of(platform::FileHandle file)
{
    auto found = roles.find(file);
    return found != roles.end() ? found->second : "other";
}

}  // namespace faults

int program_main(int argc, char** argv)
{
    using namespace faults;
    constexpr int SETTINGS = 6;  // the program name and its five settings
    if (argc <= SETTINGS) return 125;
    for (int call = 0; call < CALLS; ++call)
        if (std::string_view(argv[1]) == CALL_NAMES[call]) failing_call = call;
    failing_number = std::strtol(argv[2], nullptr, 10);
    error = error_named(argv[3]);
    long block = std::strtol(argv[4], nullptr, 10);
    report = argv[5];
    std::string_view program = argv[SETTINGS];
    if (failing_call == CALLS || error == 0 || block < 0 || (program != "tolvane" && program != "merisk"))
        return 125;
    if (argc > SETTINGS + 1) inpath = argv[SETTINGS + 1];
    if (argc > SETTINGS + 2) outpath = argv[SETTINGS + 2];

    install_faulty_calls();
    run_converter(program == "tolvane" ? TOLVANE_PROFILE : MERISK_PROFILE, argc - SETTINGS, argv + SETTINGS,
                  block > 0 ? static_cast<std::size_t>(block) : DEFAULT_BLOCK_SIZE);
    end_process(0);
}
