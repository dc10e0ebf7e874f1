# Precompiled headers. Nearly every engine file reaches the same standard
# headers through the core's strings, containers and threads, and parsing
# them was most of the work of compiling a file: the engine's folders share
# one precompiled copy, the test code another (with GoogleTest's header).
# Only headers from outside the project are precompiled, so that an edit in
# the engine never invalidates the precompiled copy and the cache keeps
# serving every file the edit does not reach. QUENOR_PCH=OFF compiles every
# file with its own includes alone (to check that a file names all it uses).
#
# GCC 12 optimising (-O2 and up) warns falsely of out-of-bounds copies
# (-Warray-bounds) in std::string code it inlines from a precompiled header,
# where the same headers parsed from text stay quiet: a file it stops goes
# without the precompiled header (SKIP_PRECOMPILE_HEADERS).
option(QUENOR_PCH "Precompile the standard headers the engine and the tests share" ON)

set(QUENOR_STANDARD_HEADERS
    <algorithm> <array> <atomic> <cassert> <chrono> <cmath> <cstdarg> <cstddef>
    <cstdint> <cstdio> <cstdlib> <cstring> <deque> <functional> <iterator> <map>
    <memory> <mutex> <set> <string> <thread> <unordered_map> <utility> <vector>)

# quenor_pch_owner(<name> <header>...): an object library of one empty file
# that carries a precompiled header for other targets to reuse
# (target_precompile_headers(... REUSE_FROM <name>)). The caller gives it the
# compile switches of those targets: GCC refuses a copy made with other ones.
# Reusing a target of its own keeps the reusing files from waiting for
# anything but the header.
function(quenor_pch_owner name)
    set(stub ${CMAKE_CURRENT_BINARY_DIR}/${name}.cpp)
    file(CONFIGURE OUTPUT ${stub} CONTENT "// Carries a precompiled header.\n")
    add_library(${name} OBJECT ${stub})
    target_precompile_headers(${name} PRIVATE ${ARGN})
endfunction()

# quenor_engine_pch(<target>): the engine folder's files use the engine's
# precompiled standard headers.
function(quenor_engine_pch target)
    if(NOT QUENOR_PCH)
        return()
    endif()
    if(NOT TARGET quenor_pch)
        quenor_pch_owner(quenor_pch ${QUENOR_STANDARD_HEADERS})
        target_link_libraries(quenor_pch PUBLIC quenor_headers quenor_options quenor_dependencies)
    endif()
    target_precompile_headers(${target} REUSE_FROM quenor_pch)
endfunction()
