# Libraries the engine links, all from Debian packages (see tools/install-deps.sh).
find_package(Threads REQUIRED)
find_package(ZLIB REQUIRED)
find_package(PkgConfig REQUIRED)
# Video card names (libpci-dev), native fonts (libfreetype-dev, libfontconfig-dev),
# windows, input and the clipboard (libsdl2-dev), XML documents (libtinyxml-dev).
pkg_check_modules(LIBPCI REQUIRED IMPORTED_TARGET libpci)
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(TINYXML REQUIRED IMPORTED_TARGET tinyxml)
# COLLADA documents of the shape import (libcollada-dom-dev), read with the
# library's COLLADA 1.4 object model.
pkg_check_modules(COLLADA_DOM REQUIRED IMPORTED_TARGET collada-dom-141)
# Image files (libpng-dev, libjpeg62-turbo-dev, libgif-dev, libmng-dev) and DXT
# block compression (libsquish-dev; its pkg-config file names a bogus include folder).
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
find_package(GIF REQUIRED)
find_library(MNG_LIBRARY mng REQUIRED)
find_library(SQUISH_LIBRARY squish REQUIRED)
# Ogg files with Theora video and Vorbis sound, Theora video captures and
# Ogg Vorbis sound files (libogg-dev, libtheora-dev, libvorbis-dev).
pkg_check_modules(OGG_CODECS REQUIRED IMPORTED_TARGET ogg vorbis vorbisfile)
pkg_check_modules(THEORA REQUIRED IMPORTED_TARGET theoradec theoraenc)
# HLSL shaders of the Direct3D 9 layer: glslang's HLSL front end to SPIR-V
# (glslang-dev) and SPIRV-Cross to GLSL (libspirv-cross-c-shared-dev).
find_package(glslang CONFIG REQUIRED)
find_package(spirv_cross_core CONFIG REQUIRED)
find_package(spirv_cross_glsl CONFIG REQUIRED)
# Best-fit oriented boxes, mesh volumes, hulls and the decomposition of the
# convex decomposition kit (libbullet-extras-dev, which has no package file;
# its headers sit under <bullet/ConvexDecomposition/> and include Bullet's
# <LinearMath/...>, whose library comes with libbullet-dev; only the kit's
# shim in source/shim/convexkit sees that folder).
find_library(CONVEX_DECOMPOSITION_LIBRARY ConvexDecomposition REQUIRED)
find_library(LINEAR_MATH_LIBRARY LinearMath REQUIRED)
find_path(BULLET_INCLUDE_DIR LinearMath/btAlignedObjectArray.h PATH_SUFFIXES bullet REQUIRED)
# The Direct3D 9 layer draws with OpenGL 3.3 core (libopengl-dev, libegl-dev).
find_package(OpenGL REQUIRED COMPONENTS OpenGL)
# The shapes' triangles are put in vertex-cache order (libmeshoptimizer-dev).
find_package(meshoptimizer REQUIRED)

add_library(quenor_dependencies INTERFACE)
target_link_libraries(quenor_dependencies INTERFACE Threads::Threads ${CMAKE_DL_LIBS} PkgConfig::TINYXML)
target_link_libraries(quenor_dependencies INTERFACE glslang::glslang glslang::SPIRV glslang::HLSL
    glslang::glslang-default-resource-limits spirv-cross-glsl spirv-cross-core
    ${CONVEX_DECOMPOSITION_LIBRARY} ${LINEAR_MATH_LIBRARY})
# Libraries the engine loads the first time a run needs them (card names,
# native fonts, JPEG, GIF and MNG pictures, Theora video, block compression,
# vertex-cache ordering), so that a start does not load
# them: the engine sees only their headers. Tests and benchmarks that call
# them directly link them (quenor_loaded_on_use). So do the libraries the
# program loads on first use through functions of its own (SDL, the Ogg and
# Vorbis codecs, PNG and zlib, OpenGL: source/sdlOnUse.cpp,
# source/oggOnUse.cpp, source/pngOnUse.cpp, source/glOnUse.cpp).
get_target_property(quenor_meshoptimizer_includes meshoptimizer::meshoptimizer INTERFACE_INCLUDE_DIRECTORIES)
target_include_directories(quenor_dependencies SYSTEM INTERFACE ${LIBPCI_INCLUDE_DIRS}
    ${FREETYPE_INCLUDE_DIRS} ${FONTCONFIG_INCLUDE_DIRS} ${OGG_CODECS_INCLUDE_DIRS}
    ${JPEG_INCLUDE_DIRS} ${GIF_INCLUDE_DIRS} ${THEORA_INCLUDE_DIRS} ${quenor_meshoptimizer_includes}
    ${PNG_INCLUDE_DIRS} ${ZLIB_INCLUDE_DIRS})
target_include_directories(quenor_dependencies SYSTEM INTERFACE ${SDL2_INCLUDE_DIRS})
target_compile_options(quenor_dependencies INTERFACE ${SDL2_CFLAGS_OTHER})
add_library(quenor_loaded_on_use INTERFACE)
target_link_libraries(quenor_loaded_on_use INTERFACE PkgConfig::SDL2 PkgConfig::LIBPCI
    PkgConfig::FREETYPE PkgConfig::FONTCONFIG PkgConfig::OGG_CODECS JPEG::JPEG GIF::GIF ${MNG_LIBRARY}
    PkgConfig::THEORA ${SQUISH_LIBRARY}
    meshoptimizer::meshoptimizer PNG::PNG ZLIB::ZLIB OpenGL::OpenGL)

# Only the shape code and what tests or measures it compile against
# collada-dom: its definitions would change every other file's compile line.
add_library(quenor_collada INTERFACE)
target_link_libraries(quenor_collada INTERFACE PkgConfig::COLLADA_DOM)
