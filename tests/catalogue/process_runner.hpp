// The runner of the built programs as processes, through the host's own
// way of starting one (tests/<host>/run_<host>.cpp): natively on POSIX,
// under Wine for the Windows build.
#pragma once

#include "runner.hpp"

namespace catalogue {

class ProcessRunner final : public Runner {
  public:
    Host host() const override;
    bool refuses_read_only() const override;
    std::vector<Observed> run(const std::vector<Invocation>& batch) override;
};

}  // namespace catalogue
