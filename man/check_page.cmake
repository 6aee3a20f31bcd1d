# Checks one manual page in the form of one host (HOST: posix, the default,
# windows or dos; text_page.cmake makes the last two): groff formats it with
# every warning enabled and reports none, and the formatted text holds each
# console message of the program word for word, so the page cannot drift
# from what users see.  The Windows and DOS forms must also give the cures
# in their own commands and hold none of a POSIX system's, and keep within
# the 80 columns of a DOS screen.
#
#   cmake -DGROFF=groff -DPAGE=page.1 -DVERSION=1.0.0 -DMESSAGES=messages.hpp
#         -DSETTINGS=frame/HOST/host_settings.hpp [-DHOST=dos] -P check_page.cmake
if(NOT GROFF)
    message(FATAL_ERROR "groff is needed to check ${PAGE} (Debian: apt-get install groff-base)")
endif()
get_filename_component(program "${PAGE}" NAME_WE)
if(NOT HOST)
    set(HOST posix)
endif()
set(form "")
if(NOT HOST STREQUAL "posix")
    set(form -r${HOST}=1)
endif()

execute_process(COMMAND "${GROFF}" -man -ww -z ${form} "${PAGE}"
                RESULT_VARIABLE status ERROR_VARIABLE warnings)
if(NOT status EQUAL 0 OR NOT warnings STREQUAL "")
    message(FATAL_ERROR "groff -man -ww -z ${form} ${PAGE} (status ${status}):\n${warnings}")
endif()

# Plain text without bold or underlining, on lines long enough that no
# message is broken or hyphenated.
execute_process(COMMAND "${GROFF}" -man -Tascii -rLL=200n -P-c -P-b -P-o -P-u ${form} "${PAGE}"
                RESULT_VARIABLE status OUTPUT_VARIABLE text ERROR_VARIABLE warnings)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "groff could not format ${PAGE} as text:\n${warnings}")
endif()

# The texts as the program holds them, each constant by its name.
file(READ "${MESSAGES}" source)
foreach(name SYNTAX_START SYNTAX_END CANNOT_OPEN_INPUT CANNOT_OPEN_OUTPUT CANNOT_CLOSE
             SUCCESS_START SUCCESS_MIDDLE SUCCESS_END)
    if(NOT source MATCHES "[ \t\n]${name}[ \t\n]*=[ \t\n]*\"([^\"]*)\"")
        message(FATAL_ERROR "${MESSAGES} has no text named ${name}")
    endif()
    set(${name} "${CMAKE_MATCH_1}")
endforeach()

# The attribution is the host's: the one that names the manual as text, or
# the one that names the manual pages, as the host's settings (SETTINGS)
# choose.
if(NOT source MATCHES "[ \t\n]ATTRIBUTION[ \t\n]*=[ \t\n]*platform::MANUAL_AS_TEXT_FILES[ \t\n]*\\?[ \t\n]*\"([^\"]*)\"[ \t\n]*:[ \t\n]*\"([^\"]*)\"")
    message(FATAL_ERROR "${MESSAGES} has no ATTRIBUTION chosen by MANUAL_AS_TEXT_FILES")
endif()
set(as_text "${CMAKE_MATCH_1}")
set(as_pages "${CMAKE_MATCH_2}")
file(READ "${SETTINGS}" settings)
if(settings MATCHES "[ \t]MANUAL_AS_TEXT_FILES = true;")
    set(ATTRIBUTION "${as_text}")
elseif(settings MATCHES "[ \t]MANUAL_AS_TEXT_FILES = false;")
    set(ATTRIBUTION "${as_pages}")
else()
    message(FATAL_ERROR "${SETTINGS} does not say whether the manual comes as text (MANUAL_AS_TEXT_FILES)")
endif()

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

# Each host's form gives the cures (keeping a copy, the last bytes, cutting a
# file back, the exit status) in its own commands, and a Windows or DOS form
# holds no command, device or path of a POSIX system.
if(HOST STREQUAL "posix")
    set(own "cp -p inbox inbox.old" "truncate -s" "tail -c 1 inbox | od -An -tx1" "echo >> inbox" "echo $?")
elseif(HOST STREQUAL "windows")
    set(own "copy /b inbox.elm inbox.old" "copy /y /b inbox.old inbox.elm" "$f.SetLength(" "$f.ReadByte()"
            "AppendAllText(" "echo %ERRORLEVEL%" "$LASTEXITCODE")
elseif(HOST STREQUAL "dos")
    set(own "COPY /B INBOX.ELM INBOX.OLD" "COPY /B INBOX.OLD INBOX.ELM" "DEBUG INBOX.ELM" "ECHO.> LF.TXT"
            "IF ERRORLEVEL 1")
else()
    message(FATAL_ERROR "HOST must be posix, windows or dos, not ${HOST}")
endif()
foreach(command IN LISTS own)
    string(FIND "${text}" "${command}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "${PAGE} for ${HOST} does not show ${command}")
    endif()
endforeach()
if(NOT HOST STREQUAL "posix")
    foreach(posix_only "truncate" "echo >>" "[^a-z]tail " "[^a-z]od " "/dev/" "~" "[^a-z]ls " "[^a-z]cp "
                       "[^a-z]rm " "printf" "\\$\\?" "[^A-Za-z]sh ")
        if(text MATCHES "(.....................${posix_only}.....................)")
            message(FATAL_ERROR "${PAGE} for ${HOST} speaks of a POSIX system: ${CMAKE_MATCH_1}")
        endif()
    endforeach()

    # As text_page.cmake formats it: no line wider than a DOS screen.
    execute_process(COMMAND "${GROFF}" -man -Tascii ${form} -rHY=0 -P-c -P-b -P-o -P-u "${PAGE}"
                    OUTPUT_VARIABLE screen)
    string(REPLACE ";" "," screen "${screen}")
    string(REPLACE "\n" ";" lines "${screen}")
    foreach(line IN LISTS lines)
        string(LENGTH "${line}" width)
        if(width GREATER 80)
            message(FATAL_ERROR "${PAGE} for ${HOST} has a line of ${width} columns:\n${line}")
        endif()
    endforeach()
endif()
