# Libraries the engine links, all from Debian packages (see tools/install-deps.sh).
find_package(Threads REQUIRED)
find_package(ZLIB REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)

add_library(quenor_dependencies INTERFACE)
target_link_libraries(quenor_dependencies INTERFACE Threads::Threads ZLIB::ZLIB PkgConfig::SDL2 ${CMAKE_DL_LIBS})
