# Precompiled headers. Nearly every engine file reaches the same standard
# headers through the core's strings, containers and threads, and parsing
# them was most of the work of compiling a file: the engine's folders share
# one precompiled copy, the test code another (with GoogleTest's header).
# Only headers from outside the project are precompiled, so that an edit in
# the engine never invalidates the precompiled copy and the cache keeps
# serving every file the edit does not reach. QUENOR_PCH=OFF compiles every
# file with its own includes alone (to check that a file names all it uses).
option(QUENOR_PCH "Precompile the standard headers the engine and the tests share" ON)

set(QUENOR_STANDARD_HEADERS
    <algorithm> <array> <atomic> <cassert> <chrono> <cmath> <cstdarg> <cstddef>
    <cstdint> <cstdio> <cstdlib> <cstring> <deque> <functional> <iterator> <map>
    <memory> <mutex> <set> <string> <thread> <unordered_map> <utility> <vector>)

# quenor_engine_pch(<target>): the target's files use the engine's shared
# precompiled header, made once by a target of its own (an empty file
# compiled with the engine's switches). Reusing it needs the same compile
# switches: GCC ignores a copy made with other ones and parses the headers
# instead, so a mismatch costs time, never correctness.
function(quenor_engine_pch target)
    if(NOT QUENOR_PCH)
        return()
    endif()
    if(NOT TARGET quenor_pch)
        set(stub ${CMAKE_BINARY_DIR}/quenorPch.cpp)
        file(CONFIGURE OUTPUT ${stub} CONTENT "// Carries the engine's precompiled header.\n")
        add_library(quenor_pch OBJECT ${stub})
        target_link_libraries(quenor_pch PUBLIC quenor_headers quenor_options quenor_dependencies)
        target_precompile_headers(quenor_pch PRIVATE ${QUENOR_STANDARD_HEADERS})
    endif()
    target_precompile_headers(${target} REUSE_FROM quenor_pch)
endfunction()
