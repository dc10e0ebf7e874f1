#!/usr/bin/env bash
# Installs every Debian package that building, testing and running the game
# needs. Safe to run again: it only calls apt-get when something is missing.
set -euo pipefail

packages=(
    # toolchain and build
    # (clang with its sanitizer and libFuzzer runtimes compiles the test build)
    build-essential cmake ninja-build ccache pkg-config clang libclang-rt-dev lld
    # tests and benchmarks
    googletest libgtest-dev libgmock-dev libbenchmark-dev
    # glibc's strverscmp, the text list benchmark's anchor
    libc6-dev
    # libraries the benchmarks compare against
    libeigen3-dev libglm-dev liblua5.4-dev libfcl-dev libbullet-dev libtbb-dev
    libxml2-dev rapidjson-dev libenet-dev libpcre2-dev libstb-dev
    libcurl4-openssl-dev libconcurrentqueue-dev libboost-dev libboost-graph-dev libabsl-dev
    libsndfile1-dev libassimp-dev libpolyclipping-dev libqhull-dev
    libsdl2-ttf-dev libembree-dev libtcod-dev libcereal-dev libimgui-dev
    # libraries the engine links
    zlib1g-dev libpci-dev pci.ids libfreetype-dev libfontconfig-dev libsdl2-dev
    libtinyxml-dev libpng-dev libjpeg62-turbo-dev libgif-dev libmng-dev
    libsquish-dev libogg-dev libtheora-dev libvorbis-dev libopenal-dev
    # COLLADA documents of the shape import
    libcollada-dom-dev
    # the shapes' vertex-cache triangle order
    libmeshoptimizer-dev
    # collision fitting: best-fit boxes, mesh volumes, hulls and convex
    # decomposition (Bullet's convex decomposition extras)
    libbullet-extras-dev
    # HLSL to GLSL for the Direct3D 9 layer; OpenGL 3.3 on Mesa's llvmpipe
    # (glslang-dev's CMake package names glslangValidator, from glslang-tools)
    glslang-dev glslang-tools spirv-tools libspirv-cross-c-shared-dev libegl-dev libopengl-dev
    libgl1-mesa-dri xvfb xauth
    # a window manager on the virtual display: full screen is its to grant
    evilwm
    # xmodmap: the accented letters typed on the virtual display get keys of their own
    x11-xserver-utils
    # fonts the native font tests and the GUI's default font use
    fonts-dejavu-core fonts-liberation2
    # tools the tests compare against
    zip unzip libxml2-utils python3 time xdotool imagemagick sox
    # the reference Ogg Vorbis decoder (oggdec)
    vorbis-tools
    # the Java platform's XML Schema validator (run from source, which needs the compiler)
    openjdk-17-jdk-headless
    # COLLADA files written by other tools (assimp's exporter, pycollada)
    assimp-utils python3-collada
    # tools the benchmarks compare against
    lua5.4 luajit libpango1.0-dev libglib2.0-dev libgtk-3-dev
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update
$sudo apt-get install -y --no-install-recommends "${missing[@]}"
