# The packages, made by CPack from the install tree: the Debian package
# (`cmake --workflow --preset package`, programs linked dynamically, as
# Debian policy wants), the .tar.gz (`--preset tarball`, programs linked
# statically, so that they run on any Linux system of their processor) and
# the Windows ZIP (`--preset windows`).  The tests have no install rules,
# so they are in none.  With SOURCE_DATE_EPOCH set, two builds give the
# same bytes.
set(CPACK_PACKAGE_NAME "tolvane-merisk")
set(CPACK_PACKAGE_CONTACT "Tolvane and Merisk maintainers <maintainers@tolvane-merisk.invalid>"
    CACHE STRING "The packages' maintainer, as Name <address>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "converters between Elm and Waffle 1.65 mailboxes")
# Lines of the Debian package's long description stay within 72 columns.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
    "tolvane converts an Elm mailbox into a Waffle 1.65 mailbox, and merisk"
    "converts a Waffle 1.65 mailbox into an Elm or PCElm mailbox. Both"
    "append to their output and store exactly the bytes that the MS-DOS"
    "programs they come from stored, DOS text and binary file modes"
    "included.")
if(WIN32)
    # A ZIP that unpacks into one folder with both programs and their
    # documents.
    set(CPACK_GENERATOR "ZIP")
    set(CPACK_PACKAGE_FILE_NAME "${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-windows-x86_64")
else()
    set(CPACK_GENERATOR "DEB;TGZ")
endif()
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# A Debian revision of its own, as for a package made apart from the
# program's source.
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION "utils")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# dpkg-shlibdeps (from dpkg-dev) and file give the exact library versions
# the programs were linked against; without them the packages of the C and
# C++ run-time libraries are named unversioned.  Statically linked
# programs depend on no library package at all.
find_program(TOLVANE_DPKG_SHLIBDEPS dpkg-shlibdeps)
find_program(TOLVANE_FILE_PROGRAM file)
if(TOLVANE_STATIC)
    # nothing to depend on
elseif(TOLVANE_DPKG_SHLIBDEPS AND TOLVANE_FILE_PROGRAM)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libstdc++6")
endif()

include(CPack)
