# Unity builds: the files of one folder are compiled in batches, each batch
# one translation unit, so the shared headers (the engine's, the standard
# library's, GoogleTest's) are parsed once per batch instead of once per file.
# A bounded batch keeps every unit small enough to compile in parallel and to
# recompile quickly after an edit. Off by default so that the release build
# keeps compiling every file on its own; the test build turns it on.
option(QUENOR_UNITY "Compile the engine and the tests in unity batches" OFF)
set(QUENOR_UNITY_BATCH 8 CACHE STRING "Source files per unity batch")

function(quenor_unity_build target)
    if(QUENOR_UNITY)
        set_target_properties(${target} PROPERTIES
            UNITY_BUILD ON
            UNITY_BUILD_MODE BATCH
            UNITY_BUILD_BATCH_SIZE ${QUENOR_UNITY_BATCH})
        # GCC takes every file of a batch for a header and then warns about
        # test fixtures in anonymous namespaces, which are right in a .cpp.
        if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
            target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
        endif()
    endif()
endfunction()
