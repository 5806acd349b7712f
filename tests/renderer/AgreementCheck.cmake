# One agreement check: the same file through effervo-render and through a hosted bundle, with
# the same settings and block size, then compared. Variables: TOOL, RENDER, HOST, FORMAT, INPUT,
# WORK_DIR, NAME, BLOCK, FLAVOUR_NAME, FLAVOUR_INDEX, CARBONATED (on/off), QUALITY (on/off),
# COMPARE_LEVELS (ON for settings whose sound is random by design).

function(run_step what)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
    message(STATUS "${what}: ${output}${errors}")
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${what} failed (${status})")
    endif()
    set(step_output "${output}" PARENT_SCOPE)
endfunction()

foreach(setting CARBONATED QUALITY)
    if(${setting} STREQUAL "on")
        set(${setting}_NUMBER 1)
    else()
        set(${setting}_NUMBER 0)
    endif()
endforeach()

set(rendered "${WORK_DIR}/${NAME}-${FORMAT}-renderer.wav") # per format: tests may run in parallel
set(hosted "${WORK_DIR}/${NAME}-${FORMAT}.wav")
file(REMOVE "${rendered}" "${hosted}")

run_step("priming blocks and tail" "${TOOL}" timing "${INPUT}" ${BLOCK})
string(STRIP "${step_output}" timing)
string(REPLACE " " ";" timing "${timing}")
list(GET timing 0 priming)
list(GET timing 1 tail)

run_step("effervo-render" "${RENDER}" --bit-depth 32 --block-size ${BLOCK}
    --fizzAmount 70 --outputGain -1.5 --flavorType "${FLAVOUR_NAME}" --carbonated ${CARBONATED}
    --qualityMode ${QUALITY} "${INPUT}" "${rendered}")

run_step("hosted ${FORMAT}" "${HOST}" --render ${FORMAT} "${INPUT}" "${hosted}" --block-size ${BLOCK}
    --priming-blocks ${priming} --tail-samples ${tail} --fizzAmount 70 --outputGain -1.5 --flavorType ${FLAVOUR_INDEX}
    --carbonated ${CARBONATED_NUMBER} --qualityMode ${QUALITY_NUMBER})

if(COMPARE_LEVELS)
    run_step("compare levels" "${TOOL}" compare "${rendered}" "${hosted}" --levels)
else()
    run_step("compare samples" "${TOOL}" compare "${rendered}" "${hosted}")
endif()
