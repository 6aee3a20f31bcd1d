// The command frame run as a process, for both programs: what the frame
// tests of every host share.
#pragma once

#include "catalogue/console.hpp"
#include "programs.hpp"
#include "support.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace frame_test {

inline const std::string OPEN_INPUT = test::on_console(catalogue::OPEN_INPUT);
inline const std::string OPEN_OUTPUT = test::on_console(catalogue::OPEN_OUTPUT);
inline const std::string CLOSE = test::on_console(catalogue::CLOSE);

inline const std::string MAILBOX = test::bytes(test::SMALL_MAILBOX);
inline const std::string& converted(const test::Program& program) { return program.appends_to_new; }

// Options with a few fields set.
template <class Set>
test::RunOptions with(Set set)
{
    test::RunOptions options;
    set(options);
    return options;
}

class Frame : public testing::TestWithParam<const test::Program*> {
  protected:
    const test::Program& program() const { return *GetParam(); }
    // Runs the program in the scratch folder, unless the options name
    // another.
    test::RunResult run(const std::vector<std::string>& args, const test::RunOptions& options = {})
    {
        test::RunOptions with_dir = options;
        if (with_dir.working_dir.empty()) with_dir.working_dir = dir.path();
        return test::run(program().path, args, with_dir);
    }
    // Asserts one failure: the banner, then exactly `message`.
    void expect_failure(const test::RunResult& result, const std::string& message)
    {
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.output, program().banner);
        EXPECT_EQ(result.error, message);
    }
    test::ScratchDir dir;
    std::string in = dir / "in";
    std::string out = dir / "out";
};

}  // namespace frame_test
