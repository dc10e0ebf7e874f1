# Links with mold or lld when one is installed: both link the engine library
# and the test programs several times faster than the default linker.
include(CheckLinkerFlag)

option(QUENOR_FAST_LINKER "Link with mold or lld when installed" ON)
if(QUENOR_FAST_LINKER)
    foreach(linker mold lld)
        find_program(QUENOR_LD_${linker} ld.${linker})
        if(QUENOR_LD_${linker})
            check_linker_flag(CXX -fuse-ld=${linker} QUENOR_HAS_LD_${linker})
            if(QUENOR_HAS_LD_${linker})
                add_link_options(-fuse-ld=${linker})
                # Later link checks must ask the same linker.
                set(QUENOR_LINKER_OPTION -fuse-ld=${linker})
                break()
            endif()
        endif()
    endforeach()
endif()

# The programs load the engine library at run time, so a change inside it
# relinks the library alone, not every program that uses it (the sanitizer
# build's game program, which holds the engine's objects, relinks too).
set(CMAKE_LINK_DEPENDS_NO_SHARED ON)
