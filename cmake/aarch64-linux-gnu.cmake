# Cross-building the POSIX programs for aarch64 Linux (Debian's
# g++-aarch64-linux-gnu), a Raspberry Pi's or an arm64 server's.  The
# tests run under QEMU's user mode (Debian's qemu-user), which carries out
# an aarch64 program's instructions on this machine and hands its system
# calls to this machine's kernel.  Everything is linked statically, the
# programs and the tests alike, so that QEMU needs no aarch64 dynamic
# loader or libraries to start them.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
# The programs cannot be started directly where the kernel does not hand
# aarch64 programs to QEMU itself (binfmt_misc), so CMake starts the tests
# through it, and the tests start every program through it in turn.
find_program(TOLVANE_QEMU_AARCH64 qemu-aarch64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${TOLVANE_QEMU_AARCH64})
