# Runs a test binary with a temporary directory of its own and fails when the run
# leaves anything in it.
file(REMOVE_RECURSE ${TMP})
file(MAKE_DIRECTORY ${TMP})
execute_process(COMMAND ${CMAKE_COMMAND} -E env TMPDIR=${TMP} --unset=CABINDRILL_DATA_DIR ${BINARY}
                        --gtest_filter=${FILTER} RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${BINARY} --gtest_filter=${FILTER} failed: ${rc}")
endif()
file(GLOB left ${TMP}/*)
file(REMOVE_RECURSE ${TMP})
if(left)
  message(FATAL_ERROR "the run left behind: ${left}")
endif()
