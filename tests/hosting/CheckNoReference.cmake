# cmake -DBINARIES="a;b" -P CheckNoReference.cmake
# The framework-parts reference is test code: no shipped binary may hold it. Each binary must
# hold the fast parts' names, which shows the names are there to be found at all.
foreach(binary IN LISTS BINARIES)
    file(STRINGS "${binary}" fast REGEX "9FastParts" LIMIT_COUNT 1)
    file(STRINGS "${binary}" reference REGEX "FrameworkParts" LIMIT_COUNT 1)
    if(NOT fast)
        message(FATAL_ERROR "${binary}: no symbol names to check (stripped?)")
    endif()
    if(reference)
        message(FATAL_ERROR "${binary} holds the framework-parts reference")
    endif()
    message(STATUS "${binary}: fast parts only")
endforeach()
