# Building the DOS programs: clang++ in 16-bit mode (-m16), whose code runs
# in real mode on a 386 or later, freestanding, linked by GNU ld into flat
# .COM images with the link script that the build makes from
# frame/dos/dos.ld.in.  No DOS C++ compiler can be installed from Debian;
# this one is clang's own, with libstdc++'s headers for the parts of the
# standard library that need no runtime.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR i386)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
set(TOLVANE_HOST dos CACHE STRING "The host the programs are built for")

# glibc's headers ask for gnu/stubs-32.h, which only a 32-bit libc
# package has; an empty one will do, since nothing of libc is linked.
set(stubs "${CMAKE_BINARY_DIR}/dos-include")
file(MAKE_DIRECTORY "${stubs}/gnu")
file(TOUCH "${stubs}/gnu/stubs-32.h")

set(CMAKE_CXX_FLAGS_INIT
    "-m16 -march=i386 -ffreestanding -fno-exceptions -fno-rtti -fno-asynchronous-unwind-tables -fno-pic \
-fno-stack-protector -fno-threadsafe-statics -ffunction-sections -fdata-sections \
-isystem /usr/include/c++/12 -isystem /usr/include/x86_64-linux-gnu/c++/12 -isystem ${stubs} \
-isystem /usr/include/x86_64-linux-gnu")
set(CMAKE_EXE_LINKER_FLAGS_INIT
    "-nostdlib -static -fuse-ld=bfd -Wl,--gc-sections")
