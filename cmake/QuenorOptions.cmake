# Compiler switches shared by the engine, the game, the tests and the benchmarks.
add_library(quenor_options INTERFACE)
target_compile_options(quenor_options INTERFACE
    -Wall -Wextra -Wnon-virtual-dtor -Wcast-qual -Wformat=2 -Wno-unused-parameter)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(quenor_options INTERFACE -Wshadow=local)
else()
    target_compile_options(quenor_options INTERFACE -Wshadow-uncaptured-local
        # Classes add overloads of a base's virtual (onRemove(GameBase*), save with other arguments) on purpose.
        -Wno-overloaded-virtual
        # Older classes mark none of their overrides; GCC checks the marked ones (-Wsuggest-override is off).
        -Wno-inconsistent-missing-override
        # class/struct forward declarations differ only in name under the Itanium ABI built here.
        -Wno-mismatched-tags
        # The v-forms (formatV, logLine with a va_list) take their format from their caller, as GCC accepts.
        -Wno-format-nonliteral
        # Exports return value structs by value, as their documented binary interface says.
        -Wno-return-type-c-linkage
        # Tests assign an object to itself to check that self-assignment keeps it.
        -Wno-self-assign-overloaded)
endif()
target_compile_definitions(quenor_options INTERFACE $<$<CONFIG:Debug>:QUENOR_DEBUG=1>)
# Optimised builds: calls inside the engine library bind locally (no PLT), so small helpers inline.
target_compile_options(quenor_options INTERFACE $<$<NOT:$<CONFIG:Debug>>:-fno-semantic-interposition>)
if(QUENOR_WERROR)
    target_compile_options(quenor_options INTERFACE -Werror)
endif()
if(QUENOR_SANITIZE)
    target_compile_options(quenor_options INTERFACE
        -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    target_link_options(quenor_options INTERFACE -fsanitize=address,undefined)
endif()
if(QUENOR_SANITIZE_THREAD)
    target_compile_options(quenor_options INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
    target_link_options(quenor_options INTERFACE -fsanitize=thread)
endif()
if(QUENOR_BUILD_FUZZ)
    target_compile_options(quenor_options INTERFACE
        -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined)
    target_link_options(quenor_options INTERFACE -fsanitize=address,undefined)
endif()
