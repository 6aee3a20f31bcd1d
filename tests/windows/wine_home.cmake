# Checks that a run under Wine, through the build's wine-run, leaves the
# home folder as it was: the program runs in a Wine prefix made anew, as on
# a build's first test, with HOME an empty folder of its own, which must
# still be empty afterwards.  A new prefix is where Wine's menu builder
# would make its menu and file-type folders under ~/.config and
# ~/.local/share, unless wine-run switches it off.
#
#   cmake -DWINE_RUN=cmake/wine-run -DPROGRAM=Z:/path/tolvane.exe -DWORK=dir -P wine_home.cmake
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/home")
file(COPY "${WINE_RUN}" DESTINATION "${WORK}")
get_filename_component(script "${WINE_RUN}" NAME)

# The program without arguments: its banner and the syntax message, status 1.
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=XDG_CONFIG_HOME --unset=XDG_DATA_HOME HOME=${WORK}/home
                        ${WORK}/${script} ${PROGRAM}
                TIMEOUT 120 RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
# The prefix's Wine server goes with the test.
execute_process(COMMAND ${CMAKE_COMMAND} -E env WINEPREFIX=${WORK}/wine-prefix wineserver -k
                TIMEOUT 30 OUTPUT_QUIET ERROR_QUIET)
if(NOT status EQUAL 1 OR NOT errors MATCHES "Syntax:")
    message(FATAL_ERROR "${PROGRAM} under Wine: status ${status}\n${output}${errors}")
endif()

file(GLOB_RECURSE left LIST_DIRECTORIES true RELATIVE "${WORK}/home" "${WORK}/home/*" "${WORK}/home/.*")
if(left)
    string(REPLACE ";" "\n  " left "${left}")
    message(FATAL_ERROR "A run under Wine wrote into the home folder ${WORK}/home:\n  ${left}")
endif()
file(REMOVE_RECURSE "${WORK}")
message(STATUS "A run under Wine in a new prefix leaves the home folder alone")
