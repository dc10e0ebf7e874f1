# One OBJECT library per source folder, all of them linked into the one engine
# library. OBJECT libraries keep the self-registering static objects (script
# functions, classes, engine modules) that a static archive would drop.

# quenor_add_source_folders(<root> <out-var>): makes an OBJECT library for every
# folder below <root> that holds .cpp files (files directly in <root> are left
# to the caller) and returns the target names in <out-var>.
function(quenor_add_source_folders root out_var)
    file(GLOB_RECURSE all_sources CONFIGURE_DEPENDS "${root}/*.cpp")
    set(folders "")
    foreach(src IN LISTS all_sources)
        get_filename_component(dir "${src}" DIRECTORY)
        if(NOT dir STREQUAL root)
            list(APPEND folders "${dir}")
        endif()
    endforeach()
    list(REMOVE_DUPLICATES folders)
    list(SORT folders)

    set(targets "")
    foreach(dir IN LISTS folders)
        file(RELATIVE_PATH rel "${root}" "${dir}")
        string(REPLACE "/" "_" name "quenor_${rel}")
        file(GLOB sources CONFIGURE_DEPENDS "${dir}/*.cpp" "${dir}/*.h")
        add_library(${name} OBJECT ${sources})
        target_link_libraries(${name} PUBLIC quenor_headers quenor_options quenor_dependencies)
        quenor_unity_build(${name})
        quenor_engine_pch(${name})
        list(APPEND targets ${name})
    endforeach()
    set(${out_var} ${targets} PARENT_SCOPE)
endfunction()
