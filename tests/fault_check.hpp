// Every call of a run made to fail in turn, for both programs, checked
// against the fault expectations of the catalogue (catalogue/faults.hpp).
// A harness runs a program with the Nth call of one kind failing, for N
// from 1 until the run no longer makes an Nth such call; each time the run
// must end with the right message and status, never claim success after a
// fault that lost bytes, and leave in the output only bytes that a clean
// run would have written.  Each host supplies its harness: a test program
// with a faulty call table (fault_test.cpp), or the frame in this process
// over a faulty simulated DOS (dos/dos_simulated_test.cpp).
#pragma once

#include "catalogue/runner.hpp"
#include "programs.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <set>
#include <string>

namespace fault_check {

struct Scenario {
    const char* name;
    bool input_exists;
    bool output_exists;
};

// The fault to make: the `number`th call of kind `call` fails with
// `error`; the files move in blocks of `block` bytes (0: the host's).
struct PlannedFault {
    std::string call;
    long number = 0;
    std::string error;
    std::size_t block = 0;
};

// What one run left: its console, its status, its output file, and, for a
// run with a fault, whether the fault was made and what the call was for.
struct Finished {
    int status = -1;
    std::string output;
    std::string error;
    bool output_exists = false;
    std::string out_bytes;
    bool reported = false;
    std::string role;
};

class Harness {
  public:
    virtual ~Harness() = default;
    virtual catalogue::Host host() const = 0;
    // Runs `program` with "IN OUT" in a folder of its own, where IN holds
    // `input` when the scenario has an input and OUT the program's earlier
    // bytes when it has an output; with a fault, when `fault` is not null.
    virtual Finished run(const test::Program& program, const Scenario& scenario, const std::string& input,
                         const PlannedFault* fault) = 0;
};

// A kind of call and an error to fail it with; each of `roles` must fail
// in some run.
struct Fault {
    const char* call;
    const char* error;
    std::set<std::string> roles;
};

void check_faults(Harness& harness, const test::Program& program, const Fault& fault);

// A harness's part of a run that every host shares: IN and OUT laid out in
// `folder` as the scenario has them, and what OUT holds after the run.
void lay_out(const std::string& folder, const test::Program& program, const Scenario& scenario,
             const std::string& input);
void read_output(const std::string& folder, Finished& done);

// The fixture of a host's fault tests, for both programs.
template <class HostHarness>
class Faults : public testing::TestWithParam<const test::Program*> {
  protected:
    void check(const Fault& fault) { check_faults(harness_, *GetParam(), fault); }
    // The files of a run: the input, the output, and the probe's look at
    // the output where the program makes one.
    std::set<std::string> files() const
    {
        std::set<std::string> roles = {"input", "output"};
        if (GetParam()->probes_output) roles.insert("probe");
        return roles;
    }

  private:
    HostHarness harness_;
};

}  // namespace fault_check
