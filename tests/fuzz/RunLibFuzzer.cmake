# Runs the libFuzzer build for RUNS inputs from a fixed seed, starting from the seed files in CORPUS.
# New inputs go to a fresh folder WORK in the build folder, never to the source tree.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(
  COMMAND ${FUZZER} -runs=${RUNS} -seed=1 -max_len=65536 -timeout=10 -rss_limit_mb=2048 -max_total_time=60
          -artifact_prefix=${WORK}/ ${WORK} ${CORPUS}
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the property-list fuzzer failed (${result}); the input is in ${WORK}")
endif()
