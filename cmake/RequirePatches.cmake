# Stops the configure step when a source tree lacks a patch that third_party/patches/series lists
# for its folder, naming each missing patch. A patch is there when it reverse-applies: the series'
# patches are taken back, last first, from a scratch copy of the files they touch, so a later patch
# that changed an earlier one's context does not hide it. Patches marked copy-only are not asked.
#
#   include(RequirePatches)
#   effervo_require_patches(FOLDER JUCE TREE <dir> SERIES <series file> WORK_DIR <scratch dir>)
# or, for the script's test:
#   cmake -DFOLDER=... -DTREE=... -DSERIES=... -DWORK_DIR=... -P RequirePatches.cmake
cmake_minimum_required(VERSION 3.22)

function(effervo_require_patches)
    cmake_parse_arguments(PARSE_ARGV 0 arg "" "FOLDER;TREE;SERIES;WORK_DIR" "")
    get_filename_component(patch_dir "${arg_SERIES}" DIRECTORY)

    set(required "")
    file(STRINGS "${arg_SERIES}" lines)
    foreach(line IN LISTS lines)
        string(STRIP "${line}" line)
        if(line STREQUAL "" OR line MATCHES "^#")
            continue()
        endif()
        string(REGEX REPLACE "[ \t]+" ";" fields "${line}")
        list(GET fields 0 folder)
        list(GET fields 1 name)
        if(folder STREQUAL arg_FOLDER AND NOT "copy-only" IN_LIST fields)
            list(APPEND required "${name}")
        endif()
    endforeach()
    if(NOT CMAKE_SCRIPT_MODE_FILE)
        list(TRANSFORM required PREPEND "${patch_dir}/" OUTPUT_VARIABLE patch_files)
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${arg_SERIES}" ${patch_files})
    endif()
    if(NOT required)
        return()
    endif()

    find_program(EFFERVO_PATCH_PROGRAM patch)
    if(NOT EFFERVO_PATCH_PROGRAM)
        message(FATAL_ERROR "The patch program is needed to check that ${arg_TREE} holds the patches "
                            "${arg_SERIES} lists for ${arg_FOLDER} (Debian: apt-get install patch)")
    endif()

    file(REMOVE_RECURSE "${arg_WORK_DIR}")
    foreach(name IN LISTS required)
        file(STRINGS "${patch_dir}/${name}" headers REGEX "^(---|\\+\\+\\+) [ab]/")
        foreach(header IN LISTS headers)
            string(REGEX REPLACE "^(---|\\+\\+\\+) [ab]/([^\t\r]*).*$" "\\2" path "${header}")
            if(EXISTS "${arg_TREE}/${path}" AND NOT EXISTS "${arg_WORK_DIR}/${path}")
                get_filename_component(parent "${arg_WORK_DIR}/${path}" DIRECTORY)
                file(MAKE_DIRECTORY "${parent}")
                file(COPY_FILE "${arg_TREE}/${path}" "${arg_WORK_DIR}/${path}")
            endif()
        endforeach()
    endforeach()
    file(MAKE_DIRECTORY "${arg_WORK_DIR}")

    # --force: patch asks no question (on a terminal it would ask whether to apply forwards a patch
    # that does not reverse) and, unlike --batch, never takes that answer for granted.
    set(missing "")
    set(reasons "")
    list(REVERSE required)
    foreach(name IN LISTS required)
        set(patch_args -p1 --reverse --force --fuzz=0 --no-backup-if-mismatch --reject-file=-
                       -d "${arg_WORK_DIR}" -i "${patch_dir}/${name}")
        execute_process(COMMAND "${EFFERVO_PATCH_PROGRAM}" ${patch_args} --dry-run
                        RESULT_VARIABLE failed OUTPUT_VARIABLE output ERROR_VARIABLE output)
        if(failed)
            list(PREPEND missing "${name}")
            string(REGEX REPLACE "(^|\n)Hunk #[^\n]*" "" output "${output}")
            string(REGEX REPLACE "The next patch, when reversed, would delete the file ([^\n]*),\nwhich does not exist!  Applying it anyway.\n?"
                                 "\\1 does not exist\n" output "${output}")
            string(STRIP "${output}" output)
            string(REPLACE "\n" "\n      " output "${output}")
            string(PREPEND reasons "  ${name}\n      ${output}\n")
        else()
            execute_process(COMMAND "${EFFERVO_PATCH_PROGRAM}" ${patch_args} OUTPUT_QUIET ERROR_QUIET)
        endif()
    endforeach()
    file(REMOVE_RECURSE "${arg_WORK_DIR}")

    if(missing)
        set(commands "")
        foreach(name IN LISTS missing)
            string(APPEND commands "  patch -p1 -d \"${arg_TREE}\" < \"${patch_dir}/${name}\"\n")
        endforeach()
        message(FATAL_ERROR "${arg_TREE} lacks patches this build needs for ${arg_FOLDER} (each below "
            "does not reverse-apply there; what patch said follows its name):\n${reasons}"
            "Apply them in this order (they are described in third_party/README.md):\n${commands}"
            "or build with the pinned copy in third_party/.")
    endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    effervo_require_patches(FOLDER "${FOLDER}" TREE "${TREE}" SERIES "${SERIES}" WORK_DIR "${WORK_DIR}")
endif()
