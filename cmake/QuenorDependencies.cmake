# Libraries the engine links, all from Debian packages (see tools/install-deps.sh).
find_package(Threads REQUIRED)
find_package(ZLIB REQUIRED)

add_library(quenor_dependencies INTERFACE)
target_link_libraries(quenor_dependencies INTERFACE Threads::Threads ZLIB::ZLIB ${CMAKE_DL_LIBS})
