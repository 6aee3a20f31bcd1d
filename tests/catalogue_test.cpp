// The catalogue through the runners of this host: the frame called in this
// process, and the built programs as processes (natively, or under Wine
// for the Windows build).

#include "catalogue/check.hpp"
#include "catalogue/in_process.hpp"
#include "catalogue/process_runner.hpp"

#include <gtest/gtest.h>

#include <iostream>

namespace {

void expect_catalogue(catalogue::Runner& runner)
{
    if (!runner.refuses_read_only())
        std::cout
            << "This runner is never refused an open (root, or Wine as root): the rows with a read-only "
               "file run through the runners that are.\n";
    auto cases = catalogue::cases_for(runner.host(), runner.refuses_read_only());
    for (const auto& difference : catalogue::run_and_compare(runner, cases)) ADD_FAILURE() << difference;
}

TEST(Catalogue, FrameInThisProcess)
{
    catalogue::InProcessRunner runner;
    expect_catalogue(runner);
}

TEST(Catalogue, BuiltPrograms)
{
    catalogue::ProcessRunner runner;
    expect_catalogue(runner);
}

}  // namespace
