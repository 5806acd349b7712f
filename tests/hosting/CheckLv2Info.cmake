# Runs lv2info on the built bundle and fails unless it finds the plug-in as hosts must see it.
set(ENV{LV2_PATH} "${BUNDLE_DIR}")
execute_process(COMMAND "${LV2INFO}" "${URI}" OUTPUT_VARIABLE info ERROR_VARIABLE errors RESULT_VARIABLE result)

if(NOT result EQUAL 0)
    message(FATAL_ERROR "lv2info failed (${result}): ${errors}")
endif()

foreach(pattern "Name: +Effervo\n" "Author: +Velloro Audio\n" "Author Email: +mailto:support@velloro.audio\n"
                "Author Homepage: +https://velloro.audio\n" "Symbol: +latency\n")
    if(NOT info MATCHES "${pattern}")
        message(FATAL_ERROR "lv2info output lacks '${pattern}':\n${info}")
    endif()
endforeach()

# One block per port; lilv lists a port's types in no fixed order.
string(REPLACE ";" "," info "${info}")
string(REGEX REPLACE "\n\tPort [0-9]+:" ";" ports "${info}")

foreach(symbol_and_direction "audio_in_1 Input" "audio_in_2 Input" "audio_out_1 Output" "audio_out_2 Output")
    separate_arguments(pair UNIX_COMMAND "${symbol_and_direction}")
    list(GET pair 0 symbol)
    list(GET pair 1 direction)
    set(found FALSE)
    foreach(port IN LISTS ports)
        if(port MATCHES "Symbol: +${symbol}\n" AND port MATCHES "lv2core#AudioPort" AND port MATCHES "lv2core#${direction}Port")
            set(found TRUE)
        endif()
    endforeach()
    if(NOT found)
        message(FATAL_ERROR "lv2info shows no audio ${direction} port '${symbol}':\n${info}")
    endif()
endforeach()

message(STATUS "lv2info found ${URI} with its name, maker and audio ports")
