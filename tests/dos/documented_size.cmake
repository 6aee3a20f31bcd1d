# Holds the size that the README gives for the DOS programs ("Each is under
# N KiB", in its section On DOS) to the programs as built: each is smaller
# than N KiB, and the larger is at least N - 1 KiB, so that the figure is
# the one that fits, not merely one that holds.
#
#   cmake -DREADME=README.md "-DPROGRAMS=TOLVANE.COM;MERISK.COM" -P documented_size.cmake
file(READ "${README}" readme)
string(FIND "${readme}" "\n### On DOS\n" at)
if(at EQUAL -1)
    message(FATAL_ERROR "${README} has no section On DOS")
endif()
string(SUBSTRING "${readme}" ${at} -1 section)
string(REGEX REPLACE "\n## .*" "" section "${section}")
string(REGEX REPLACE "[ \n]+" " " section "${section}")
if(NOT section MATCHES "Each is under ([0-9]+) KiB")
    message(FATAL_ERROR "The section On DOS of ${README} gives no size: \"Each is under N KiB\"")
endif()
set(figure ${CMAKE_MATCH_1})
math(EXPR limit "${figure} * 1024")
math(EXPR floor "(${figure} - 1) * 1024")
set(largest 0)
foreach(program IN LISTS PROGRAMS)
    file(SIZE "${program}" size)
    if(NOT size LESS limit)
        message(FATAL_ERROR "${program} has ${size} bytes, but ${README} says each program is under ${figure} KiB")
    endif()
    if(size GREATER largest)
        set(largest ${size})
    endif()
endforeach()
if(largest LESS floor)
    message(FATAL_ERROR "The larger program has ${largest} bytes, under ${floor}: ${README} should say under "
                        "a smaller figure than ${figure} KiB")
endif()
message(STATUS "The DOS programs are under ${figure} KiB, as ${README} says (the larger has ${largest} bytes)")
