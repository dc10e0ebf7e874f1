# Writes the linker's list of the names the program exports: every name the
# COLLADA module's dynamic symbol table holds, defined there or not. The
# module binds to the program's engine functions and data, and its inline and
# template functions and their statics to the program's copies; a name of the
# list the program does not define exports nothing. The file is rewritten
# only when its text changes, so the program relinks only then.
# Called with -DMODULE=... -DNM=... -DOUTPUT=...
execute_process(COMMAND "${NM}" -D --format=posix "${MODULE}"
    OUTPUT_VARIABLE symbols RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "cannot list the dynamic symbols of ${MODULE}")
endif()
string(REPLACE "\n" ";" lines "${symbols}")
set(names "")
foreach(line IN LISTS lines)
    # "name type [value size]"; an undefined name may carry "@version".
    string(REGEX MATCH "^[^ @]+" name "${line}")
    if(name)
        list(APPEND names "${name}")
    endif()
endforeach()
list(REMOVE_DUPLICATES names)
list(SORT names)
set(text "{\n")
foreach(name IN LISTS names)
    string(APPEND text "  \"${name}\";\n")
endforeach()
string(APPEND text "};\n")
include("${CMAKE_CURRENT_LIST_DIR}/QuenorWriteIfChanged.cmake")
quenor_write_if_changed("${OUTPUT}" "${text}")
