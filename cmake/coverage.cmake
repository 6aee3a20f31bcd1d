# The coverage report: gcovr over the counts that the tests left, for the
# programs' own sources (frame/, tolvane/, merisk/), on the console and
# under coverage/ in the build folder (coverage.txt with the lines,
# branches.txt with the branches, index.html with every source).  It is
# the last step of the coverage workflow, a test of its own that runs
# after the others; it fails only when gcovr cannot make the report.
#
# The Windows build counts under Wine: its tests run with GCOV_PREFIX set
# to Z:, the drive that maps the build machine's root, so that the counts
# land beside the build's objects whatever the folder a program runs in;
# mingw's own gcov reads them.
find_program(TOLVANE_GCOVR gcovr REQUIRED)
if(WIN32)
    find_program(TOLVANE_GCOV NAMES x86_64-w64-mingw32-gcov-posix x86_64-w64-mingw32-gcov REQUIRED)
else()
    find_program(TOLVANE_GCOV gcov REQUIRED)
endif()
add_test(NAME coverage_report
         COMMAND ${CMAKE_COMMAND} -DGCOVR=${TOLVANE_GCOVR} -DGCOV=${TOLVANE_GCOV} -DSOURCE=${PROJECT_SOURCE_DIR}
                 -DBUILD=${CMAKE_BINARY_DIR} -P ${PROJECT_SOURCE_DIR}/cmake/coverage_report.cmake)
set_tests_properties(coverage_report PROPERTIES LABELS coverage-report)
