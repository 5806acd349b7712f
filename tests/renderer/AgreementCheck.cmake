# One agreement check: the same file through effervo-render and through a hosted bundle, with
# the same settings and block size, then compared. Variables: TOOL, RENDER, HOST, FORMAT, INPUT,
# WORK_DIR, NAME, BLOCK, FLAVOUR_NAME, FLAVOUR_INDEX, CARBONATED (on/off), QUALITY (on/off),
# COMPARE_LEVELS (ON for settings whose sound is random by design), and optionally BYPASS (on:
# the hosted output must then be the input, in time) and OUTPUT_GAIN_DB (set: the settled
# output level must be the input's plus that gain).

function(run_step what)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
    message(STATUS "${what}: ${output}${errors}")
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${what} failed (${status})")
    endif()
    set(step_output "${output}" PARENT_SCOPE)
endfunction()

if(NOT DEFINED BYPASS)
    set(BYPASS off)
endif()
if(DEFINED OUTPUT_GAIN_DB)
    set(gain "${OUTPUT_GAIN_DB}")
else()
    set(gain -1.5)
endif()

foreach(setting CARBONATED QUALITY BYPASS)
    if(${setting} STREQUAL "on")
        set(${setting}_NUMBER 1)
    else()
        set(${setting}_NUMBER 0)
    endif()
endforeach()

set(rendered "${WORK_DIR}/${NAME}-${FORMAT}-renderer.wav") # per format: tests may run in parallel
set(hosted "${WORK_DIR}/${NAME}-${FORMAT}.wav")
file(REMOVE "${rendered}" "${hosted}")

run_step("priming samples and tail" "${TOOL}" timing "${INPUT}")
string(STRIP "${step_output}" timing)
string(REPLACE " " ";" timing "${timing}")
list(GET timing 0 priming)
list(GET timing 1 tail)

run_step("effervo-render" "${RENDER}" --bit-depth 32 --block-size ${BLOCK}
    --fizzAmount 70 --outputGain ${gain} --flavorType "${FLAVOUR_NAME}" --carbonated ${CARBONATED}
    --qualityMode ${QUALITY} --bypass ${BYPASS} "${INPUT}" "${rendered}")

run_step("hosted ${FORMAT}" "${HOST}" --render ${FORMAT} "${INPUT}" "${hosted}" --block-size ${BLOCK}
    --priming-samples ${priming} --tail-samples ${tail} --fizzAmount 70 --outputGain ${gain} --flavorType ${FLAVOUR_INDEX}
    --carbonated ${CARBONATED_NUMBER} --qualityMode ${QUALITY_NUMBER} --bypass ${BYPASS_NUMBER})

if(COMPARE_LEVELS)
    run_step("compare levels" "${TOOL}" compare "${rendered}" "${hosted}" --levels)
else()
    run_step("compare samples" "${TOOL}" compare "${rendered}" "${hosted}")
endif()

if(BYPASS STREQUAL "on")
    run_step("bypassed in time" "${TOOL}" matches-input "${INPUT}" "${hosted}")
endif()

if(DEFINED OUTPUT_GAIN_DB)
    run_step("level kept" "${TOOL}" level "${INPUT}" "${hosted}" ${OUTPUT_GAIN_DB})
endif()
