# Compiles through ccache when it is installed. The cache is keyed on paths
# relative to the source root and not on the build folder, so a second
# checkout of the same commit in another folder takes its objects from the
# cache. Objects that use a precompiled header (the tests') are cached too,
# which asks for the sloppiness below. ccache reads these settings from its
# environment only, hence the `cmake -E env` in the launcher. The cache
# takes a file's headers from the compiler's own list of them (depend mode)
# rather than running the preprocessor first: that run was 15% of every
# compile that missed, a whole build's worth on an empty cache. Debug
# information and __FILE__ name files relative to the source root for the
# same reason: an object made in one checkout is then right in every other.
option(QUENOR_CCACHE "Compile through ccache when it is installed" ON)

find_program(CCACHE_PROGRAM ccache)
if(QUENOR_CCACHE AND CCACHE_PROGRAM)
    set(quenor_launcher
        ${CMAKE_COMMAND} -E env
        CCACHE_BASEDIR=${PROJECT_SOURCE_DIR}
        CCACHE_NOHASHDIR=1
        CCACHE_SLOPPINESS=pch_defines,time_macros
        CCACHE_DEPEND=1
        ${CCACHE_PROGRAM})
    set(CMAKE_C_COMPILER_LAUNCHER ${quenor_launcher})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${quenor_launcher})
endif()

add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}=.)
