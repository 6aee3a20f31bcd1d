// The catalogue's cases as tests of their own, one a row, each named
// after its program and its row, so that a filter runs one row and a
// failure names it:
//   catalogue_test --gtest_filter='*/merisk_lone_CR_new_output'
#pragma once

#include "catalogue/check.hpp"

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace catalogue {

struct Row {
    std::string name;  // as a test's name may be spelt
    Case expected;
};

// What a test is named after a case: the program and the row's label,
// with letters and digits as they are, '/' and '\' spelt out (two rows
// differ in those alone) and anything else a gap, each gap one '_'.
inline std::string test_name_of(const Case& row)
{
    std::string name = name_of(row.run.program);
    bool gap = true;
    for (char c : row.run.label) {
        bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        const char* spelt = c == '/' ? "slash" : c == '\\' ? "backslash" : nullptr;
        if (letter || spelt) {
            if (gap) name += '_';
            name += letter ? std::string(1, c) : spelt;
        }
        gap = !letter;
    }
    return name;
}

// The rows of `cases`, in order; a name that two rows would share gets a
// number, so that each test has a name of its own.
inline std::vector<Row> rows_of(std::vector<Case> cases)
{
    std::vector<Row> rows;
    std::map<std::string, int> seen;
    for (auto& row : cases) {
        std::string name = test_name_of(row);
        if (int earlier = seen[name]++; earlier > 0) {
            name += '_';
            name += std::to_string(earlier + 1);
        }
        rows.push_back({std::move(name), std::move(row)});
    }
    return rows;
}

inline std::string row_name(const testing::TestParamInfo<Row>& info) { return info.param.name; }

// How GoogleTest shows a row: its program and label.
inline void PrintTo(const Row& row, std::ostream* out)
{
    *out << name_of(row.expected.run.program) << ": " << row.expected.run.label;
}

// Runs the row through `runner` and fails the test on each difference.
inline void expect_row(Runner& runner, const Row& row)
{
    for (const auto& difference : run_and_compare(runner, {row.expected})) ADD_FAILURE() << difference;
}

}  // namespace catalogue
