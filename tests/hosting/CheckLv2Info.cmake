# Runs lv2info on the built bundle and fails unless it finds the plug-in as hosts must see it.
set(ENV{LV2_PATH} "${BUNDLE_DIR}")
execute_process(COMMAND "${LV2INFO}" "${URI}" OUTPUT_VARIABLE info ERROR_VARIABLE errors RESULT_VARIABLE result)

if(NOT result EQUAL 0)
    message(FATAL_ERROR "lv2info failed (${result}): ${errors}")
endif()

set(expected
    "Name: +Effervo\n"
    "Author: +Velloro Audio\n"
    "Author Email: +mailto:support@velloro.audio\n"
    "Author Homepage: +https://velloro.audio\n"
    "Symbol: +audio_in_1\n"
    "Symbol: +audio_in_2\n"
    "Symbol: +audio_out_1\n"
    "Symbol: +audio_out_2\n"
    "lv2core#AudioPort\n[ \t]+http://lv2plug.in/ns/lv2core#InputPort"
    "lv2core#AudioPort\n[ \t]+http://lv2plug.in/ns/lv2core#OutputPort"
    "Symbol: +latency\n")

foreach(pattern IN LISTS expected)
    if(NOT info MATCHES "${pattern}")
        message(FATAL_ERROR "lv2info output lacks '${pattern}':\n${info}")
    endif()
endforeach()

message(STATUS "lv2info found ${URI} with its name, maker and audio ports")
