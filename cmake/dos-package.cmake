# The DOS packages, both made from one install tree by the dos workflow's
# package step, one ZIP for each component:
#
#   dos       tolvane-merisk-VERSION-dos.zip: the programs and their
#             documents at its top, to copy where the user keeps programs;
#   freedos   TOLVANE.ZIP, a FreeDOS package as its package tools install
#             it under %DOSDIR%: the description APPINFO\TOLVANE.LSM, the
#             programs in BIN, the documents in DOC\TOLVANE.
#
# Every name is a DOS name of eight letters and three.
include(${PROJECT_SOURCE_DIR}/cmake/host-documents.cmake)
tolvane_host_documents(${PROJECT_SOURCE_DIR}/packaging/README.DOS)

install(TARGETS tolvane merisk RUNTIME DESTINATION . COMPONENT dos)
install(FILES ${host_documents} DESTINATION . COMPONENT dos)

install(TARGETS tolvane merisk RUNTIME DESTINATION BIN COMPONENT freedos)
install(FILES ${host_documents} DESTINATION DOC/TOLVANE COMPONENT freedos)

include(${PROJECT_SOURCE_DIR}/cmake/packaging.cmake)

# The package's description, an LSM between Begin3 and End in CR LF, dated
# by the build (SOURCE_DATE_EPOCH when it is set).
string(TIMESTAMP LSM_DATE "%Y-%m-%d" UTC)
# The address alone, so that the line keeps within 80 columns.
string(REGEX REPLACE ".*<(.*)>.*" "\\1" LSM_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
configure_file(${PROJECT_SOURCE_DIR}/packaging/TOLVANE.LSM ${CMAKE_BINARY_DIR}/TOLVANE.LSM @ONLY NEWLINE_STYLE CRLF)
install(FILES ${CMAKE_BINARY_DIR}/TOLVANE.LSM DESTINATION APPINFO COMPONENT freedos)
