# Unity builds: the files of one folder are compiled in batches, each batch
# one translation unit, so the shared headers (the engine's, the standard
# library's, GoogleTest's) are parsed once per batch instead of once per file.
# A bounded batch keeps every unit small enough to compile in parallel and to
# recompile quickly after an edit. Off by default so that the release build
# keeps compiling every engine file on its own; the test build turns it on.
# The test programs are batched in every build (QUENOR_UNITY_TESTS): compiled
# without optimisation, a test file spent two thirds of its time parsing the
# engine's headers again. Their batches are the test build's, so the names
# the batches share are checked there too. A test batch is larger than an
# engine one: unoptimised, most of a test unit's time went to the code of the
# same inline and template functions (GoogleTest's, the standard library's,
# the engine's headers'), emitted once per unit; batches of 32 files instead
# of 8 compiled the tests in 58% (GCC) and 66% (clang, sanitized) of the CPU
# time. An engine batch is optimised code, where the same change gained 10%.
option(QUENOR_UNITY "Compile the engine and the tests in unity batches" OFF)
option(QUENOR_UNITY_TESTS "Compile the test programs in unity batches even where the engine is not" ON)
set(QUENOR_UNITY_BATCH 8 CACHE STRING "Source files per unity batch of engine code")
set(QUENOR_UNITY_TEST_BATCH 32 CACHE STRING "Source files per unity batch of test code")

# quenor_unity_build(<target> [TEST_CODE]): batches the target's files when
# unity builds are on for its kind of code.
function(quenor_unity_build target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "TEST_CODE" "" "")
    if(QUENOR_UNITY OR (arg_TEST_CODE AND QUENOR_UNITY_TESTS))
        set(batch ${QUENOR_UNITY_BATCH})
        if(arg_TEST_CODE)
            set(batch ${QUENOR_UNITY_TEST_BATCH})
        endif()
        set_target_properties(${target} PROPERTIES
            UNITY_BUILD ON
            UNITY_BUILD_MODE BATCH
            UNITY_BUILD_BATCH_SIZE ${batch})
        # GCC takes every file of a batch for a header and then warns about
        # test fixtures in anonymous namespaces, which are right in a .cpp.
        if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
            target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
        endif()
    endif()
endfunction()
