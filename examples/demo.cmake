# The demonstration: converts the sample Elm mailbox to Waffle and back, in
# a fresh folder, as a user types it there, and says whether the round trip
# gave back the sample byte for byte.  The programs' console lines show as
# they print them, and the commands and the verdict go to standard output
# too, without colour.  Both programs append, so the folder is made anew
# first; otherwise a second run would add to the first one's files.
#
#   cmake -DTOLVANE=tolvane -DMERISK=merisk -DSAMPLE=sample.elm -DOUT=dir -P demo.cmake
file(REMOVE_RECURSE "${OUT}")
file(MAKE_DIRECTORY "${OUT}")
file(COPY "${SAMPLE}" DESTINATION "${OUT}")
get_filename_component(sample "${SAMPLE}" NAME)

function(say)
    execute_process(COMMAND "${CMAKE_COMMAND}" -E echo ${ARGN})
endfunction()

# Each program runs within 20 s and writes files of 1 MiB at most (2048
# blocks of 512), so that one that loops or writes without end fails the
# demonstration at once.
function(convert program from to)
    get_filename_component(name "${program}" NAME)
    say("$ ${name} ${from} ${to}")
    execute_process(COMMAND sh -c "ulimit -S -f 2048 && trap '' XFSZ && exec \"$0\" \"$@\"" "${program}" "${from}" "${to}"
                    WORKING_DIRECTORY "${OUT}" TIMEOUT 20 RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${name} failed with status ${status}")
    endif()
endfunction()

convert("${TOLVANE}" "${sample}" sample.waffle)
convert("${MERISK}" sample.waffle sample.back)

execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${OUT}/${sample}" "${OUT}/sample.back"
                RESULT_VARIABLE differs)
if(differs)
    message(FATAL_ERROR "The round trip changed the mailbox: compare ${SAMPLE} with ${OUT}/sample.back")
endif()
file(SIZE "${OUT}/sample.waffle" waffle_size)
say("Elm -> Waffle -> Elm gave back the sample byte for byte, in ${OUT} (the Waffle form: ${waffle_size} bytes).")
