# cmake -DGROFF=groff -DPAGE=page.1 -DHOST=windows|dos -DTO=PAGE.TXT -P text_page.cmake
#
# A manual page as plain text for a system without man: ASCII, without the
# overstriking that makes bold and underlining on a terminal, without
# hyphenation, on lines of at most 78 columns, each ended by CR LF, as
# TYPE, MORE, EDIT and Notepad read it.  The page gives the HOST's text
# (the register of that name) in place of a POSIX system's.
if(NOT HOST MATCHES "^(windows|dos)$")
    message(FATAL_ERROR "HOST must be windows or dos, not '${HOST}'")
endif()
execute_process(COMMAND "${GROFF}" -man -Tascii -r${HOST}=1 -rHY=0 -P-c -P-b -P-o -P-u "${PAGE}"
                RESULT_VARIABLE status OUTPUT_VARIABLE text ERROR_VARIABLE warnings)
if(NOT status EQUAL 0 OR NOT warnings STREQUAL "")
    message(FATAL_ERROR "groff could not format ${PAGE} as text (status ${status}):\n${warnings}")
endif()
# The empty lines groff leaves at the end of its one long page.
string(REGEX REPLACE "\n\n\n+" "\n\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE "${TO}" "${text}")
