// The whole catalogue run through one runner: every case of the
// conversion and frame tables that holds on the runner's host, compared
// with what the runner saw.  No test framework here, so that the DOS
// session programs of the build machine use it as the tests do.
#pragma once

#include "frame_cases.hpp"
#include "runner.hpp"

#include <string>
#include <vector>

namespace catalogue {

// The console text a host's consoles receive: CR LF on Windows and DOS,
// whose consoles are DOS text streams, LF on POSIX.
const std::string& on_console(const Text& text, Host host);

const Text& banner_of(Program program);

// The conversion table as cases: each row into a new output and into the
// outputs that existed, for both programs.
std::vector<Case> conversion_cases();

// Every case of the conversion and the frame tables that holds on `host`;
// without those that need a refused open, for a runner that cannot be
// refused one (they run through another runner of the host).
std::vector<Case> cases_for(Host host, bool refuses_read_only = true);

// What differs between a case and what a run of it gave; empty when
// nothing does.
std::vector<std::string> differences(const Case& expected, const Observed& got, Host host);

// Runs `cases` through `runner` and gives one line for each difference,
// naming the case.
std::vector<std::string> run_and_compare(Runner& runner, const std::vector<Case>& cases);

// Shows bytes as hexadecimal, the first 64 of them.
std::string show(const std::string& bytes);

}  // namespace catalogue
