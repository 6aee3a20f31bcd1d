# Checks one manual page: groff formats it with every warning enabled and
# reports none, and the formatted text holds each console message of the
# program word for word, so the page cannot drift from what users see.
if(NOT GROFF)
    message(FATAL_ERROR "groff is needed to check ${PAGE} (Debian: apt-get install groff-base)")
endif()
get_filename_component(program "${PAGE}" NAME_WE)

execute_process(COMMAND "${GROFF}" -man -ww -z "${PAGE}"
                RESULT_VARIABLE status ERROR_VARIABLE warnings)
if(NOT status EQUAL 0 OR NOT warnings STREQUAL "")
    message(FATAL_ERROR "groff -man -ww -z ${PAGE} (status ${status}):\n${warnings}")
endif()

# Plain text without bold or underlining, on lines long enough that no
# message is broken or hyphenated.
execute_process(COMMAND "${GROFF}" -man -Tascii -rLL=200n -P-c -P-b -P-o -P-u "${PAGE}"
                RESULT_VARIABLE status OUTPUT_VARIABLE text ERROR_VARIABLE warnings)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "groff could not format ${PAGE} as text:\n${warnings}")
endif()

# The texts as the program holds them, each constant by its name.
file(READ "${MESSAGES}" source)
foreach(name ATTRIBUTION SYNTAX_START SYNTAX_END CANNOT_OPEN_INPUT CANNOT_OPEN_OUTPUT CANNOT_CLOSE
             SUCCESS_START SUCCESS_MIDDLE SUCCESS_END)
    if(NOT source MATCHES "[ \t\n]${name}[ \t\n]*=[ \t\n]*\"([^\"]*)\"")
        message(FATAL_ERROR "${MESSAGES} has no text named ${name}")
    endif()
    set(${name} "${CMAKE_MATCH_1}")
endforeach()

# The attribution names the release, so that a newcomer knows which one the
# manual describes.
string(FIND "${ATTRIBUTION}" "${VERSION}" at)
if(NOT VERSION OR at EQUAL -1)
    message(FATAL_ERROR "The attribution line does not name the version ${VERSION}:\n  ${ATTRIBUTION}\n")
endif()

foreach(expected
        "${ATTRIBUTION}"
        "${SYNTAX_START}${program}${SYNTAX_END}"
        "${CANNOT_OPEN_INPUT}"
        "${CANNOT_OPEN_OUTPUT}"
        "${CANNOT_CLOSE}"
        "${SUCCESS_START}inpath${SUCCESS_MIDDLE}outpath${SUCCESS_END}")
    string(FIND "${text}" "${expected}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "${PAGE} does not show the message\n  ${expected}\n")
    endif()
endforeach()
