# Checks that the table of goals in the manual shows every goal of the
# benchmark's goals with the same figure, and no goal that is not there:
#
#   cmake -DGOALS=bench/goals.txt -DMANUAL=DEVELOPING.md -P check_goals.cmake
#
# A goal is a line "name figure what" of GOALS (# starts a comment); the
# manual shows it as a table row that begins "| `name` | figure |".
cmake_minimum_required(VERSION 3.25)

foreach(file GOALS MANUAL)
    if(NOT EXISTS "${${file}}")
        message(FATAL_ERROR "check_goals: no ${file} file at '${${file}}'")
    endif()
endforeach()

file(STRINGS "${GOALS}" goal_lines)
set(goals "")
foreach(line IN LISTS goal_lines)
    if(line MATCHES "^([^# \t]+)[ \t]+([^ \t]+)")
        list(APPEND goals "${CMAKE_MATCH_1}")
        set(goal_${CMAKE_MATCH_1} "${CMAKE_MATCH_2}")
    endif()
endforeach()
if(NOT goals)
    message(FATAL_ERROR "check_goals: ${GOALS} holds no goal")
endif()

# The manual's table of goals: the rows after its heading row.
set(heading "| goal | at most | what it bounds |")
file(READ "${MANUAL}" manual)
string(FIND "${manual}" "\n${heading}\n" at)
if(at LESS 0)
    message(FATAL_ERROR "check_goals: ${MANUAL} has no table of goals (a table headed ${heading})")
endif()
string(SUBSTRING "${manual}" ${at} -1 manual)
string(REGEX MATCH "^\n[^\n]*\n[^\n]*\n(\\|[^\n]*\n)*" table "${manual}")
string(REGEX MATCHALL "\n\\|[^\n]*" rows "${table}")
list(REMOVE_AT rows 0 1)  # the heading and the line under it
set(problems "")
set(shown "")
foreach(row IN LISTS rows)
    if(NOT row MATCHES "^\n\\| `([^`]+)` \\| ([^ |]+) \\|")
        string(STRIP "${row}" row)
        string(APPEND problems "\n  a row that names no goal and its figure: ${row}")
        continue()
    endif()
    set(name "${CMAKE_MATCH_1}")
    list(APPEND shown "${name}")
    if(NOT DEFINED goal_${name})
        string(APPEND problems "\n  ${name} is in the table of ${MANUAL}, not in ${GOALS}")
    elseif(NOT CMAKE_MATCH_2 STREQUAL goal_${name})
        string(APPEND problems "\n  ${name}: ${CMAKE_MATCH_2} in ${MANUAL}, ${goal_${name}} in ${GOALS}")
    endif()
endforeach()
foreach(name IN LISTS goals)
    if(NOT name IN_LIST shown)
        string(APPEND problems "\n  ${name} (${goal_${name}}) is not in the table of goals of ${MANUAL}")
    endif()
endforeach()
if(problems)
    message(FATAL_ERROR "check_goals: the manual's goals differ from the benchmark's:${problems}")
endif()
list(LENGTH goals count)
message(STATUS "check_goals: the manual shows all ${count} goals of ${GOALS}")
