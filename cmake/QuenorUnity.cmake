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
# time. GCC gains again from 64 (the three largest programs in 79% of the
# time, two compiles at a time on two cores); clang, sanitized, does not
# (104%), so its test batches stay at 32. An engine batch is optimised code,
# where the change from 8 to 32 gained 10%.
option(QUENOR_UNITY "Compile the engine and the tests in unity batches" OFF)
option(QUENOR_UNITY_TESTS "Compile the test programs in unity batches even where the engine is not" ON)
set(QUENOR_UNITY_BATCH 8 CACHE STRING "Source files per unity batch of engine code")
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    set(quenor_test_batch_size 64)
else()
    set(quenor_test_batch_size 32)
endif()
set(QUENOR_UNITY_TEST_BATCH ${quenor_test_batch_size} CACHE STRING "Source files per unity batch of test code")

# A test batch takes up to 1.2 GB to compile (64 files, GCC; 1 GB for 32,
# clang, sanitized): Ninja runs as many of them at once as the machine has
# 2 GB of memory for, whatever the number of jobs, so that a machine of many
# cores and little memory does not run out of it.
cmake_host_system_information(RESULT quenor_memory_mb QUERY TOTAL_PHYSICAL_MEMORY)
math(EXPR quenor_test_batch_jobs "${quenor_memory_mb} / 2048")
if(quenor_test_batch_jobs LESS 1)
    set(quenor_test_batch_jobs 1)
endif()
set_property(GLOBAL APPEND PROPERTY JOB_POOLS quenor_test_batches=${quenor_test_batch_jobs})

# quenor_unity_build(<target> [TEST_CODE]): batches the target's files when
# unity builds are on for its kind of code. The batches are written once the
# folder's CMakeLists.txt has set every file's properties (a file compiled
# with switches of its own, or marked to stay out, is compiled on its own).
function(quenor_unity_build target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "TEST_CODE" "" "")
    if(QUENOR_UNITY OR (arg_TEST_CODE AND QUENOR_UNITY_TESTS))
        set(batch ${QUENOR_UNITY_BATCH})
        if(arg_TEST_CODE)
            set(batch ${QUENOR_UNITY_TEST_BATCH})
        endif()
        cmake_language(EVAL CODE "cmake_language(DEFER CALL quenor_write_unity_batches ${target} ${batch})")
        if(arg_TEST_CODE)
            set_property(TARGET ${target} PROPERTY JOB_POOL_COMPILE quenor_test_batches)
        endif()
        # GCC takes every file of a batch for a header and then warns about
        # test fixtures in anonymous namespaces, which are right in a .cpp.
        if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
            target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
        endif()
    endif()
endfunction()

# quenor_write_unity_batches(<target> <size>): the target's .cpp files of the
# project's own folders, in their order, <size> to a batch file that includes
# them by their path in the project ("source/gui/core/guiControl.cpp", found
# through -iquote of the project's folder), so that a batch is the same text
# in every checkout and the compiler cache keys it on its contents and
# headers, as it does a file compiled on its own (the batches CMake writes
# name their files by absolute path). A batch is rewritten only when its
# files change.
function(quenor_write_unity_batches target size)
    get_target_property(sources ${target} SOURCES)
    get_target_property(source_dir ${target} SOURCE_DIR)
    get_target_property(binary_dir ${target} BINARY_DIR)
    set(folder ${binary_dir}/${target}.unity)
    set(batched "")
    foreach(src IN LISTS sources)
        get_filename_component(path ${src} ABSOLUTE BASE_DIR ${source_dir})
        file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${path})
        if(NOT src MATCHES "\\.cpp$" OR relative MATCHES "^\\.\\./")
            continue()
        endif()
        set(own_build FALSE)
        foreach(property SKIP_UNITY_BUILD_INCLUSION SKIP_PRECOMPILE_HEADERS COMPILE_OPTIONS COMPILE_DEFINITIONS
                         COMPILE_FLAGS INCLUDE_DIRECTORIES)
            get_source_file_property(value ${src} ${property})
            if(value)
                set(own_build TRUE)
            endif()
        endforeach()
        if(NOT own_build)
            list(APPEND batched ${src})
        endif()
    endforeach()
    list(LENGTH batched total)
    set(batch_files "")
    set(content "")
    set(position 0)
    foreach(src IN LISTS batched)
        get_filename_component(path ${src} ABSOLUTE BASE_DIR ${source_dir})
        file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${path})
        string(APPEND content "#include \"${relative}\"\n")
        math(EXPR position "${position} + 1")
        math(EXPR filled "${position} % ${size}")
        if(filled EQUAL 0 OR position EQUAL total)
            list(LENGTH batch_files index)
            set(file ${folder}/batch_${index}.cxx)
            file(CONFIGURE OUTPUT ${file} CONTENT "${content}")
            list(APPEND batch_files ${file})
            set(content "")
        endif()
    endforeach()
    if(batch_files)
        set_source_files_properties(${batched} PROPERTIES HEADER_FILE_ONLY ON)
        target_sources(${target} PRIVATE ${batch_files})
        target_compile_options(${target} PRIVATE "SHELL:-iquote ${CMAKE_SOURCE_DIR}")
    endif()
endfunction()
