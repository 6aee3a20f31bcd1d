# The DOS package: a ZIP with both programs, a README.TXT with CR LF line
# ends, and the licence, all in one folder.
set(readme_txt "${CMAKE_BINARY_DIR}/README.TXT")
set(license_txt "${CMAKE_BINARY_DIR}/LICENSE.TXT")
add_custom_command(OUTPUT ${readme_txt} ${license_txt}
    COMMAND ${CMAKE_COMMAND} -DFROM=${PROJECT_SOURCE_DIR}/packaging/README.DOS -DTO=${readme_txt}
            -P ${PROJECT_SOURCE_DIR}/cmake/crlf.cmake
    COMMAND ${CMAKE_COMMAND} -DFROM=${PROJECT_SOURCE_DIR}/LICENSE -DTO=${license_txt}
            -P ${PROJECT_SOURCE_DIR}/cmake/crlf.cmake
    DEPENDS ${PROJECT_SOURCE_DIR}/packaging/README.DOS ${PROJECT_SOURCE_DIR}/LICENSE
    COMMENT "Writing README.TXT and LICENSE.TXT with DOS line ends")
add_custom_target(dos_documents ALL DEPENDS ${readme_txt} ${license_txt})
install(TARGETS tolvane merisk RUNTIME DESTINATION .)
install(FILES ${readme_txt} ${license_txt} DESTINATION .)

set(CPACK_PACKAGE_NAME "tolvane-merisk")
set(CPACK_GENERATOR "ZIP")
# The files at the top of the ZIP: DOS names have eight letters at most.
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_PACKAGE_FILE_NAME "${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-dos")
include(CPack)
