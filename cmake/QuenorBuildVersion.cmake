# Writes the header that names the version a build was made from: the
# project's version and, in a git checkout, the commit (with "-dirty" for
# changes not committed). Run at every build; the header is rewritten only
# when its text changes, so an unchanged tree recompiles nothing.
# Called with -DSOURCE_DIR=... -DOUTPUT=... -DPROJECT_VERSION=...
set(version "${PROJECT_VERSION}")
find_package(Git QUIET)
if(GIT_FOUND)
    execute_process(COMMAND "${GIT_EXECUTABLE}" describe --always --dirty --abbrev=10 --exclude=*
        WORKING_DIRECTORY "${SOURCE_DIR}" OUTPUT_VARIABLE commit
        OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE failed)
    if(NOT failed AND commit)
        string(APPEND version " (${commit})")
    endif()
endif()
set(text "// Made by the build: the version this build was made from.\n#pragma once\n#define QUENOR_BUILD_VERSION \"${version}\"\n")
include("${CMAKE_CURRENT_LIST_DIR}/QuenorWriteIfChanged.cmake")
quenor_write_if_changed("${OUTPUT}" "${text}")
