# The coverage report: gcovr over the counts that the tests left, for the
# programs' own sources (frame/, tolvane/, merisk/), on the console and
# under coverage/ in the build folder (coverage.txt with the lines,
# branches.txt with the branches, index.html with every source).  It is
# the last step of the coverage workflow, a test of its own that runs
# after the others; it fails only when gcovr cannot make the report.
find_program(TOLVANE_GCOVR gcovr REQUIRED)
add_test(NAME coverage_report
         COMMAND ${CMAKE_COMMAND} -DGCOVR=${TOLVANE_GCOVR} -DSOURCE=${PROJECT_SOURCE_DIR} -DBUILD=${CMAKE_BINARY_DIR}
                 -P ${PROJECT_SOURCE_DIR}/cmake/coverage_report.cmake)
set_tests_properties(coverage_report PROPERTIES LABELS coverage-report)
