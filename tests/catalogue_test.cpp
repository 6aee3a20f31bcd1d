// The catalogue through the runners of this host, a test a row: the frame
// called in this process, and the built programs as processes (natively,
// or under Wine for the Windows build).

#include "catalogue/in_process.hpp"
#include "catalogue/layout.hpp"
#include "catalogue/process_runner.hpp"
#include "catalogue_rows.hpp"
#include "programs.hpp"
#include "support.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

class Catalogue : public testing::TestWithParam<catalogue::Row> {
  protected:
    void expect_through(catalogue::Runner& runner)
    {
        if (catalogue::has_read_only(GetParam().expected.run.before)) {
            if (!runner.refuses_read_only())
                GTEST_SKIP() << "this runner is never refused an open (root, or Wine as root): the row runs "
                                "through the runners that are";
            if (std::string why = test::why_no_other_user(); !why.empty()) GTEST_SKIP() << why;
        }
        catalogue::expect_row(runner, GetParam());
    }
};

TEST_P(Catalogue, FrameInThisProcess)
{
    catalogue::InProcessRunner runner;
    expect_through(runner);
}

TEST_P(Catalogue, BuiltPrograms)
{
    catalogue::ProcessRunner runner;
    expect_through(runner);
}

INSTANTIATE_TEST_SUITE_P(Row, Catalogue,
                         testing::ValuesIn(catalogue::rows_of(catalogue::cases_for(test::HOST))),
                         catalogue::row_name);

}  // namespace
