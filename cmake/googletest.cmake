# GoogleTest: the system's own, or, when cross-building for another host or
# processor, built here from the sources that Debian's googletest package
# installs in /usr/src/googletest, with the same compiler as the programs.
if(CMAKE_CROSSCOMPILING)
    set(TOLVANE_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources for a cross build")
    block(SCOPE_FOR VARIABLES)
        set(BUILD_GMOCK OFF)
        set(INSTALL_GTEST OFF)
        set(gtest_disable_pthreads ON)
        # GoogleTest's own code is not held to the project's warnings.
        set(CMAKE_COMPILE_WARNING_AS_ERROR OFF)
        # Its build names the targets GTest::gtest and GTest::gtest_main.
        add_subdirectory(${TOLVANE_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
    endblock()
else()
    find_package(GTest REQUIRED)
endif()
