# The DOS packages, both made from one install tree by the dos workflow's
# package step, one ZIP for each component:
#
#   dos       tolv100.zip (for 1.0.0): the programs and their documents at
#             its top, to copy where the user keeps programs, and TODISK.SH,
#             which puts them on a DOS disk from Linux;
#   freedos   tolvane.zip, a FreeDOS package as its package tools install
#             it under %DOSDIR%: the description APPINFO\TOLVANE.LSM, the
#             programs in BIN, the documents in DOC\TOLVANE, and the
#             project's sources, zipped, in SOURCE\TOLVANE\SOURCES.ZIP.
#
# Every name is a DOS name of eight letters and three, the ZIPs' own too:
# the ZIP of the programs is named after the program and the version, as
# DOS downloads are, and the FreeDOS package after the package, as FreeDOS
# wants.  README.TXT names the first as DOS shows it, DOS_ZIP.
string(REPLACE "." "" version_digits "${PROJECT_VERSION}")
set(TOLVANE_DOS_ZIP "tolv${version_digits}")
string(LENGTH "${TOLVANE_DOS_ZIP}" length)
if(length GREATER 8)
    message(FATAL_ERROR "${TOLVANE_DOS_ZIP}.zip is no DOS name")
endif()
string(TOUPPER "${TOLVANE_DOS_ZIP}.ZIP" DOS_ZIP)
# README.TXT holds the table of the commands it names and where each works,
# which the manuals' DOS form holds too (man/CMakeLists.txt), with CR LF
# within it, since configure_file ends only the lines of README.DOS itself
# so.
file(READ ${PROJECT_SOURCE_DIR}/packaging/COMMANDS.DOS DOS_COMMANDS)
string(REGEX REPLACE "\n$" "" DOS_COMMANDS "${DOS_COMMANDS}")
string(REPLACE "\n" "\r\n" DOS_COMMANDS "${DOS_COMMANDS}")
include(${PROJECT_SOURCE_DIR}/cmake/host-documents.cmake)
tolvane_host_documents(${PROJECT_SOURCE_DIR}/packaging/README.DOS)

install(TARGETS tolvane merisk RUNTIME DESTINATION . COMPONENT dos)
install(FILES ${host_documents} DESTINATION . COMPONENT dos)
# The script for Linux that puts the programs of this ZIP on a DOS disk
# with mtools, for a DOS without an unzip; a shell script, so in LF.
install(PROGRAMS ${PROJECT_SOURCE_DIR}/packaging/TODISK.SH DESTINATION . COMPONENT dos)

install(TARGETS tolvane merisk RUNTIME DESTINATION BIN COMPONENT freedos)
install(FILES ${host_documents} DESTINATION DOC/TOLVANE COMPONENT freedos)

# The sources, zipped anew by every build, since any file may have changed.
set(sources_zip ${CMAKE_BINARY_DIR}/SOURCES.ZIP)
add_custom_target(freedos_sources ALL
    COMMAND ${CMAKE_COMMAND} -DSOURCE=${PROJECT_SOURCE_DIR} -DZIP=${sources_zip}
            -P ${PROJECT_SOURCE_DIR}/cmake/source-zip.cmake
    BYPRODUCTS ${sources_zip}
    COMMENT "Zipping the sources for SOURCE\\TOLVANE\\SOURCES.ZIP")
install(FILES ${sources_zip} DESTINATION SOURCE/TOLVANE COMPONENT freedos)

include(${PROJECT_SOURCE_DIR}/cmake/packaging.cmake)

# The package's description, an LSM between Begin3 and End in CR LF, dated
# by the build (SOURCE_DATE_EPOCH when it is set), with the fields the LSM
# format requires and the ones FreeDOS's own packages give.  The
# maintainers are the packages' contact, with its address unless that is
# under .invalid, the domain of addresses that reach no one.
string(TIMESTAMP LSM_DATE "%Y-%m-%d" UTC)
string(REGEX REPLACE " *<.*" "" LSM_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
if(CPACK_PACKAGE_CONTACT MATCHES "<([^>]+)>" AND NOT CMAKE_MATCH_1 MATCHES "\\.invalid$")
    string(APPEND LSM_MAINTAINER " <${CMAKE_MATCH_1}>")
endif()
if(TOLVANE_PRIMARY_SITE)
    set(LSM_PRIMARY_SITE "${TOLVANE_PRIMARY_SITE}")
else()
    set(LSM_PRIMARY_SITE "not published yet; the sources are in SOURCE\\TOLVANE")
endif()
configure_file(${PROJECT_SOURCE_DIR}/packaging/TOLVANE.LSM ${CMAKE_BINARY_DIR}/TOLVANE.LSM @ONLY NEWLINE_STYLE CRLF)
install(FILES ${CMAKE_BINARY_DIR}/TOLVANE.LSM DESTINATION APPINFO COMPONENT freedos)
