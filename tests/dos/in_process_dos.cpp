// Runs in this process over the simulated DOS: the run's folder is drive
// C:, and handles 1 and 2 are the capture files.  The critical-error
// handler is installed as the programs' start does it.

#include "catalogue/in_process.hpp"
#include "platform.hpp"
#include "simulated_dos.hpp"

namespace catalogue::in_process {

Host host() { return DOS; }

bool refuses_read_only() { return true; }

void enter(const std::filesystem::path& folder, const std::filesystem::path& output,
           const std::filesystem::path& error)
{
    simulated_dos::start(folder.string(), output.string(), error.string());
    platform::prepare_process();
}

void leave() { simulated_dos::stop(); }

// The simulated DOS refuses a file without write permission to every user.
bool where_read_only_is_refused(const std::function<bool()>& work) { return work(); }

}  // namespace catalogue::in_process
