# cmake -DSOURCE=DIR -DZIP=FILE -P source-zip.cmake
#
# The project's sources as one ZIP, for the FreeDOS package, which carries
# its sources in SOURCE\TOLVANE\ and, since their names are long, zipped:
# the files git tracks, or, in an unpacked copy of the sources without git,
# every file outside the build folder.  In the order of their names, so
# that the same sources give the same bytes; the entries are dated
# SOURCE_DATE_EPOCH when it is set.
cmake_policy(VERSION 3.25)
find_program(GIT git)
set(files "")
if(GIT AND EXISTS "${SOURCE}/.git")
    execute_process(COMMAND "${GIT}" -C "${SOURCE}" -c core.quotepath=off ls-files
                    RESULT_VARIABLE status OUTPUT_VARIABLE listed)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "git ls-files failed in ${SOURCE}")
    endif()
    string(REPLACE "\n" ";" files "${listed}")
else()
    file(GLOB_RECURSE files RELATIVE "${SOURCE}" "${SOURCE}/*")
    list(FILTER files EXCLUDE REGEX "^(build|\\.git)/")
endif()
list(FILTER files EXCLUDE REGEX "^$")
list(SORT files)
if(NOT files)
    message(FATAL_ERROR "No sources found in ${SOURCE}")
endif()
list(JOIN files "\n" names)
file(WRITE "${ZIP}.files" "${names}\n")
file(REMOVE "${ZIP}")
execute_process(COMMAND "${CMAKE_COMMAND}" -E tar cf "${ZIP}" --format=zip "--files-from=${ZIP}.files"
                WORKING_DIRECTORY "${SOURCE}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "Could not zip the sources into ${ZIP}")
endif()
