# cmake -DSOURCE_DIR=... -DRULES=... -DSTAMP=... -P CheckFolderIncludes.cmake
# RULES: one "folders:allowed" entry per library, separated by "|", folders comma-separated.
# Fails when a file in one of a library's folders includes a header from a source folder its
# library does not use.
cmake_minimum_required(VERSION 3.22)
set(violations "")
string(REPLACE "|" ";" RULES "${RULES}")

foreach(rule IN LISTS RULES)
    string(REPLACE ":" ";" parts "${rule}")
    list(GET parts 0 own)
    list(GET parts 1 allowed)
    string(REPLACE "," ";" own "${own}")
    string(REPLACE "," ";" allowed "${allowed}")

    foreach(folder IN LISTS own)
        file(GLOB files "${SOURCE_DIR}/${folder}/*.h" "${SOURCE_DIR}/${folder}/*.cpp")
        foreach(file IN LISTS files)
            file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^/\"]+/")
            foreach(line IN LISTS includes)
                string(REGEX REPLACE "^[^\"]*\"([^/\"]+)/.*$" "\\1" used "${line}")
                if(IS_DIRECTORY "${SOURCE_DIR}/${used}" AND NOT used IN_LIST allowed)
                    file(RELATIVE_PATH shown "${SOURCE_DIR}" "${file}")
                    list(JOIN allowed ", " uses)
                    list(APPEND violations "  ${shown} includes \"${used}/...\" (its library uses ${uses})")
                endif()
            endforeach()
        endforeach()
    endforeach()
endforeach()

if(violations)
    list(JOIN violations "\n" message)
    message(FATAL_ERROR "A source folder reaches against the libraries' direction:\n${message}")
endif()

file(TOUCH "${STAMP}")
