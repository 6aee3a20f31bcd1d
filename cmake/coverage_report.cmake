# cmake -DGCOVR=gcovr -DGCOV=gcov -DSOURCE=tree -DBUILD=folder -P coverage_report.cmake:
# the coverage of the programs' sources from the counts in BUILD.
set(report ${BUILD}/coverage)
file(REMOVE_RECURSE ${report})
file(MAKE_DIRECTORY ${report})
set(counts ${report}/coverage.json)

function(gcovr)
    execute_process(COMMAND ${GCOVR} ${ARGN} WORKING_DIRECTORY ${BUILD} RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "gcovr ${ARGN} failed with status ${status}")
    endif()
endfunction()

# The Windows build's Wine prefix holds a link to the machine's root: the
# search for counts stays out of it.
gcovr(--root ${SOURCE} --object-directory ${BUILD} --gcov-executable ${GCOV} --filter ${SOURCE}/frame/ --filter ${SOURCE}/tolvane/
      --filter ${SOURCE}/merisk/ --exclude-directories ".*wine-prefix.*" --exclude-unreachable-branches --exclude-throw-branches --json ${counts} ${BUILD})
gcovr(--root ${SOURCE} --add-tracefile ${counts} --txt ${report}/coverage.txt ${report})
gcovr(--root ${SOURCE} --add-tracefile ${counts} --branches --txt ${report}/branches.txt ${report})
gcovr(--root ${SOURCE} --add-tracefile ${counts} --html-details ${report}/index.html ${report})
file(READ ${report}/coverage.txt lines)
file(READ ${report}/branches.txt branches)
message("${lines}\n${branches}\nThe whole report: ${report}/index.html")
