# Compiles through ccache when it is installed. The cache is keyed on paths
# relative to the source root and not on the build folder, so a second
# checkout of the same commit in another folder takes its objects from the
# cache. Debug information and __FILE__ name files relative to the source
# root for the same reason: an object made in one checkout is then right in
# every other. Objects that use a precompiled header are cached too, keyed on
# a checksum of what the header was made from rather than on its bytes, which
# hold its own build folder's paths; the header itself is made in each build
# folder (cmake/compileLauncher.sh, which also gives ccache its settings:
# ccache reads them from its environment only).
option(QUENOR_CCACHE "Compile through ccache when it is installed" ON)

find_program(CCACHE_PROGRAM ccache)
if(QUENOR_CCACHE AND CCACHE_PROGRAM)
    set(quenor_launcher
        ${PROJECT_SOURCE_DIR}/cmake/compileLauncher.sh
        ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR} ${CCACHE_PROGRAM})
    set(CMAKE_C_COMPILER_LAUNCHER ${quenor_launcher})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${quenor_launcher})
endif()

add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}=.)
