// The runner that calls the frame itself (`run_frame`) in this process,
// for each host whose platform layer runs here: POSIX and Windows as
// they are, DOS over the simulated DOS.
#pragma once

#include "runner.hpp"

#include <cstddef>
#include <filesystem>
#include <functional>

namespace catalogue {

// The host's part of a run in this process (tests/<host>/in_process_<host>.cpp).
namespace in_process {

Host host();
bool refuses_read_only();

// From here until `leave`, the frame's console streams go to the files
// `output` and `error`, and names are taken in `folder`.
void enter(const std::filesystem::path& folder, const std::filesystem::path& output,
           const std::filesystem::path& error);
void leave();

// Runs `work` where a file without write permission is refused to an open
// that would write it, as each host refuses it to every user but root,
// and gives what `work` gave: in this process where it is refused such a
// file; on POSIX as root in a child process run as user 65534; under Wine
// as root, which opens any file, with the host's call table refusing it as
// Windows does.
bool where_read_only_is_refused(const std::function<bool()>& work);

}  // namespace in_process

class InProcessRunner final : public Runner {
  public:
    Host host() const override { return in_process::host(); }
    bool refuses_read_only() const override { return in_process::refuses_read_only(); }
    std::vector<Observed> run(const std::vector<Invocation>& batch) override;
};

}  // namespace catalogue
