# quenor_write_if_changed(PATH TEXT): writes TEXT to PATH unless the file
# already holds it, so that what depends on the file is built again only when
# its text changes. For the scripts a build runs with cmake -P.
function(quenor_write_if_changed path text)
    set(old "")
    if(EXISTS "${path}")
        file(READ "${path}" old)
    endif()
    if(NOT "${old}" STREQUAL "${text}")
        file(WRITE "${path}" "${text}")
    endif()
endfunction()
