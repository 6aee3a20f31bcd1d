# Runs the EXAMPLES of the manual pages as a reader would: every example of
# every page, in one directory, first in the order of the pages and then in
# the opposite order, so that each example runs again after every other one
# and after itself.  Each must print exactly what its page shows.
#
#   cmake -DGROFF=groff -DPAGES="a.1;b.1" -DPROGRAMS=dir -DWORK=dir -P check_examples.cmake
#
# An example is a display (.EX to .EE) of the EXAMPLES section: lines that
# begin with "$ " are commands for sh, the others what the commands print,
# standard output and standard error together, as on a terminal.  The
# displays are read from the page source with the escapes they may use
# turned into what groff shows for them, and checked against the page as
# groff formats it, so that what runs is what the reader sees.
if(NOT GROFF)
    message(FATAL_ERROR "groff is needed to check the examples (Debian: apt-get install groff-base)")
endif()

# What groff shows for each escape the examples may hold; any other
# backslash fails the check rather than running as something the page does
# not show.
string(ASCII 29 backslash_mark)
function(shown_as_text line out)
    string(REPLACE "\\e" "${backslash_mark}" line "${line}")
    string(REPLACE "\\(aq" "'" line "${line}")
    string(REPLACE "\\(ti" "~" line "${line}")
    string(REPLACE "\\(dq" "\"" line "${line}")
    string(REPLACE "\\-" "-" line "${line}")
    string(REPLACE "\\&" "" line "${line}")
    if(line MATCHES "\\\\")
        message(FATAL_ERROR "An example line holds an escape this check does not know: ${line}")
    endif()
    string(REPLACE "${backslash_mark}" "\\" line "${line}")
    set(${out} "${line}" PARENT_SCOPE)
endfunction()

set(examples "")
foreach(page IN LISTS PAGES)
    get_filename_component(page_name "${page}" NAME)
    execute_process(COMMAND "${GROFF}" -man -Tascii -rLL=200n -P-c -P-b -P-o -P-u "${page}"
                    RESULT_VARIABLE status OUTPUT_VARIABLE formatted ERROR_QUIET)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "groff could not format ${page}")
    endif()
    # The formatted page without indentation, for finding each display.
    string(REGEX REPLACE "\n[ ]+" "\n" formatted "\n${formatted}")

    # Line by line, without a list: the lines hold semicolons.
    file(READ "${page}" source)
    set(section "")
    set(in_display FALSE)
    set(count 0)
    while(NOT source STREQUAL "")
        string(FIND "${source}" "\n" at)
        if(at EQUAL -1)
            set(line "${source}")
            set(source "")
        else()
            string(SUBSTRING "${source}" 0 ${at} line)
            math(EXPR at "${at} + 1")
            string(SUBSTRING "${source}" ${at} -1 source)
        endif()
        if(line MATCHES "^\\.SH (.*)")
            set(section "${CMAKE_MATCH_1}")
        elseif(NOT section STREQUAL "EXAMPLES")
        elseif(line STREQUAL ".EX")
            set(in_display TRUE)
            set(commands "set -e\n")
            set(shows "")
            set(display "")
        elseif(line STREQUAL ".EE")
            set(in_display FALSE)
            math(EXPR count "${count} + 1")
            set(key "${page_name}:${count}")
            string(FIND "${formatted}" "\n${display}" at)
            if(at EQUAL -1)
                message(FATAL_ERROR "Example ${key} is not shown as it is written:\n${display}")
            endif()
            set(commands_${key} "${commands}")
            set(shows_${key} "${shows}")
            list(APPEND examples ${key})
        elseif(in_display)
            shown_as_text("${line}" line)
            string(REGEX REPLACE "^[ ]+" "" unindented "${line}")
            string(APPEND display "${unindented}\n")
            if(line MATCHES "^\\$ (.*)")
                string(APPEND commands "${CMAKE_MATCH_1}\n")
            else()
                string(APPEND shows "${line}\n")
            endif()
        endif()
    endwhile()
    if(count EQUAL 0)
        message(FATAL_ERROR "${page} shows no examples")
    endif()
endforeach()

# The programs by their names, as the examples call them.
set(ENV{PATH} "${PROGRAMS}:$ENV{PATH}")
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
set(backwards ${examples})
list(REVERSE backwards)
# Each example runs within 20 s and writes files of 1 MiB at most (2048
# blocks of 512), so that a program that loops or writes without end
# fails it at once.
foreach(key IN LISTS examples backwards)
    file(WRITE "${WORK}/example.sh" "ulimit -S -f 2048 && trap '' XFSZ\n${commands_${key}}")
    execute_process(COMMAND sh example.sh WORKING_DIRECTORY "${WORK}" TIMEOUT 20
                    RESULT_VARIABLE status OUTPUT_VARIABLE printed ERROR_VARIABLE printed)
    if(NOT status EQUAL 0 OR NOT printed STREQUAL shows_${key})
        message(FATAL_ERROR "Example ${key} (status ${status}), in ${WORK}:\n${commands_${key}}"
                            "printed:\n${printed}\nwhere the page shows:\n${shows_${key}}")
    endif()
endforeach()
list(LENGTH examples count)
message(STATUS "${count} examples each give what their page shows, in every order of two")
