#!/usr/bin/env bash
# Installs what is needed, builds the engine with its tests in two
# configurations, both with warnings as errors, and runs every test:
#
# - build/test: under AddressSanitizer and UndefinedBehaviorSanitizer (with
#   clang when it is installed), in unity batches, with the fuzz targets. It
#   runs the engine's unit tests and the fuzz targets over their seeds, where
#   a memory fault shows, and of the suites that run the game as a process of
#   their own only the short runs by hand along the new player's path and
#   the interpreter's broad suite of programs at their small sizes
#   (QUENOR_SANITIZED_GAME_SUITES: a character made, a chest reached and
#   looted, a sword dragged into the hand, the hand slot's menu, a dialogue
#   answered and a game saved and loaded; the suite's programs), so that the
#   game's own start-up, play and scripts are checked there too. The new
#   player's whole run, several minutes and a fight that is now and then
#   lost and fought again, runs in the optimised build.
# - build/default: the configuration a plain `cmake -S . -B build` gives
#   (optimised, no sanitizers, no unity batches; GCC compiles it, so that
#   both compilers build warning-free), with the benchmarks. Its test
#   programs run whole twice over in shuffled orders, and the suites that
#   run the game run here once each, where a frame costs least. Its fuzz
#   targets are left out: the first build compiled them and ran their seeds
#   under the sanitizers, where a fault in a loader shows.
#
# Two runs in one process are what shows a test that breaks when it runs
# after itself (state it left behind); a third only added another random
# order, which every run of either build already draws. Both configurations
# are built first and their tests run in one CTest run, which keeps the cores
# busy to its end (see tools/runTests.sh). With QUENOR_BUILD_ONLY=1 it stops
# once built.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install-deps.sh

jobs=$(nproc)

# Configures and builds one folder, and prints the wall time of each.
build_folder() {
    local folder=$1
    shift
    local configure_start=$SECONDS
    cmake -S . -B "$folder" -G Ninja "$@"
    local build_start=$SECONDS
    cmake --build "$folder" -j "$jobs"
    echo "Wall time of $folder: configure $((build_start - configure_start)) s, build $((SECONDS - build_start)) s"
}

# clang compiles the sanitizer build, when installed: it builds the same units
# in well under half GCC's time, and its undefined-behaviour checks add calls
# through mistyped function pointers and float-to-integer overflows. CC and
# CXX still choose another. (A build folder keeps the compiler it was first
# configured with.)
sanitizer_cc=${CC:-}
sanitizer_cxx=${CXX:-}
if [ -z "$sanitizer_cc" ] && [ -z "$sanitizer_cxx" ] && command -v clang >/dev/null && command -v clang++ >/dev/null; then
    sanitizer_cc=clang
    sanitizer_cxx=clang++
fi
# Unoptimised (-O0): the optimiser working over the sanitizers' checks was
# most of the engine's compile time (about 60% of it, against next to nothing
# of the tests' run time); the script compiler and interpreter stay optimised
# (see source/CMakeLists.txt). Line tables only (-g1): the sanitizers'
# reports keep every frame's file and line, inlined frames too, and writing
# the full debug information was a quarter of compiling an engine file.
# Configure with -g to debug with locals.
sanitized_game_suites="CharCreationProgram;ChestReachProgram;LootAndDragProgram;HandSlotsByHandProgram;DialogueSaveLoadProgram;VorlithInterpreterSuite"
CC=$sanitizer_cc CXX=$sanitizer_cxx build_folder build/test \
    -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_CXX_FLAGS_DEBUG="-O0 -g1" \
    -DQUENOR_SANITIZE=ON \
    -DQUENOR_WERROR=ON \
    -DQUENOR_UNITY=ON \
    -DQUENOR_TEST_PER_PROGRAM=ON \
    -DQUENOR_TEST_GAME_SUITES="${QUENOR_SANITIZED_GAME_SUITES:-$sanitized_game_suites}" \
    -DQUENOR_BUILD_BENCH=OFF

CC=${CC:-gcc} CXX=${CXX:-g++} build_folder build/default \
    -DQUENOR_WERROR=ON \
    -DQUENOR_TEST_PER_PROGRAM=ON \
    -DQUENOR_TEST_REPEAT=2 \
    -DQUENOR_FUZZ_WITH_TESTS=OFF \
    -DQUENOR_TEST_SUFFIX=_release

if [ "${QUENOR_BUILD_ONLY:-0}" = 1 ]; then
    exit 0
fi
bash tools/runTests.sh build/test build/default
