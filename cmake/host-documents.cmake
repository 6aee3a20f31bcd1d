# The documents of the Windows and DOS packages, as those systems read
# text: README.TXT, from the host's own README in packaging/, and
# LICENSE.TXT with CR LF line ends; the manual pages as plain text,
# TOLVANE.TXT and MERISK.TXT (man/); and the sample mailbox as SAMPLE.ELM,
# byte for byte, since a mailbox keeps the line ends of its form.
#
#   tolvane_host_documents(README_SOURCE) sets host_documents to their paths.
function(tolvane_host_documents readme_source)
    configure_file(${readme_source} ${CMAKE_BINARY_DIR}/README.TXT @ONLY NEWLINE_STYLE CRLF)
    configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${CMAKE_BINARY_DIR}/LICENSE.TXT @ONLY NEWLINE_STYLE CRLF)
    configure_file(${PROJECT_SOURCE_DIR}/examples/sample.elm ${CMAKE_BINARY_DIR}/SAMPLE.ELM COPYONLY)
    add_subdirectory(${PROJECT_SOURCE_DIR}/man ${CMAKE_BINARY_DIR}/man)
    set(host_documents ${CMAKE_BINARY_DIR}/README.TXT ${manual_texts} ${CMAKE_BINARY_DIR}/SAMPLE.ELM
                       ${CMAKE_BINARY_DIR}/LICENSE.TXT PARENT_SCOPE)
endfunction()
