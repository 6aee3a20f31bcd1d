# The demonstration: converts the sample Elm mailbox to Waffle and back,
# into a fresh folder each time, and shows that the round trip gives back
# the sample byte for byte.  Both programs append, so the folder is made
# anew first; otherwise a second run would add to the first one's files.
file(REMOVE_RECURSE "${OUT}")
file(MAKE_DIRECTORY "${OUT}")

# Each program runs within 20 s and writes files of 1 MiB at most (2048
# blocks of 512), so that one that loops or writes without end fails the
# demonstration at once.
function(convert program from to)
    message(STATUS "${program} ${from} ${to}")
    execute_process(COMMAND sh -c "ulimit -S -f 2048 && trap '' XFSZ && exec \"$0\" \"$@\"" "${program}" "${from}" "${to}"
                    TIMEOUT 20 RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${program} failed with status ${status}")
    endif()
endfunction()

convert("${TOLVANE}" "${SAMPLE}" "${OUT}/sample.waffle")
convert("${MERISK}" "${OUT}/sample.waffle" "${OUT}/sample.elm")

execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${SAMPLE}" "${OUT}/sample.elm"
                RESULT_VARIABLE differs)
if(differs)
    message(FATAL_ERROR "The round trip changed the mailbox: compare ${SAMPLE} with ${OUT}/sample.elm")
endif()
file(SIZE "${OUT}/sample.waffle" waffle_size)
message(STATUS "Elm -> Waffle -> Elm gives back the sample byte for byte "
               "(Waffle form: ${waffle_size} bytes in ${OUT}/sample.waffle).")
