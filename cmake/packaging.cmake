# The packages, made by CPack from the install tree: the Debian package
# (`cmake --workflow --preset package`, programs linked dynamically, as
# Debian policy wants, with the files only Debian's own format needs), the
# .tar.gz (`--preset tarball`, programs linked statically, so that they run
# on any Linux system of their processor), the Windows ZIP (`--preset
# windows`) and the DOS ZIP and FreeDOS package (`--preset dos`, from
# cmake/dos-package.cmake).  The tests have no install rules, so they are
# in none.  With SOURCE_DATE_EPOCH set, two builds give the same bytes.
set(CPACK_PACKAGE_NAME "tolvane-merisk")
# Who maintains the packages, and where they are published: the same in
# every package.  The project has no address and no site of its own yet;
# whoever publishes the packages sets both.  An address under .invalid
# reaches no one, and the FreeDOS package leaves it out.
set(CPACK_PACKAGE_CONTACT "Tolvane and Merisk maintainers <maintainers@tolvane-merisk.invalid>"
    CACHE STRING "The packages' maintainer, as Name <address>")
set(TOLVANE_PRIMARY_SITE "" CACHE STRING "Where the packages are published, a URL; empty while nowhere")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "converters between Elm and Waffle 1.65 mailboxes")
# Lines of the Debian package's long description stay within 72 columns.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
    "tolvane converts an Elm mailbox into a Waffle 1.65 mailbox, and merisk"
    "converts a Waffle 1.65 mailbox into an Elm or PCElm mailbox. Both"
    "append to their output and store exactly the bytes that the MS-DOS"
    "programs they come from stored, DOS text and binary file modes"
    "included.")
if(TOLVANE_HOST STREQUAL "dos")
    # One ZIP for each component, named by the component's own file name.
    set(CPACK_GENERATOR "ZIP")
    set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
    set(CPACK_COMPONENTS_ALL dos freedos)
    set(CPACK_COMPONENTS_GROUPING IGNORE)
    # DOS names, both (cmake/dos-package.cmake): tolv100.zip and
    # tolvane.zip, which DOS shows as TOLV100.ZIP and TOLVANE.ZIP.
    set(CPACK_ARCHIVE_DOS_FILE_NAME "${TOLVANE_DOS_ZIP}")
    set(CPACK_ARCHIVE_FREEDOS_FILE_NAME "tolvane")
    set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
elseif(WIN32)
    # The programs and their documents at the top of the ZIP, so that they
    # land in the folder it is unpacked into, where README.TXT says.
    set(CPACK_GENERATOR "ZIP")
    set(CPACK_PACKAGE_FILE_NAME "${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-windows-x86_64")
    set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
else()
    set(CPACK_GENERATOR "DEB;TGZ")
    # Cross-built for aarch64: the package is for Debian's arm64, and the
    # .tar.gz and its folder name the processor, which the native ones
    # leave to this machine's.
    if(CMAKE_CROSSCOMPILING)
        if(NOT CMAKE_SYSTEM_PROCESSOR STREQUAL "aarch64")
            message(FATAL_ERROR "No Debian architecture is known for the processor ${CMAKE_SYSTEM_PROCESSOR}")
        endif()
        set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
        set(CPACK_SYSTEM_NAME Linux-aarch64)
    endif()
endif()
# A .COM image holds no symbols to strip.
if(NOT TOLVANE_HOST STREQUAL "dos")
    set(CPACK_STRIP_FILES ON)
endif()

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
# programs depend on no library package at all: so are those of the arm64
# package, cross-built on a machine that has no arm64 library packages to
# take the dependencies from.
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
