#!/usr/bin/env bash
# Installs what is needed, builds the engine, its tests and its fuzz targets
# under AddressSanitizer and UndefinedBehaviorSanitizer with warnings as
# errors (with clang when it is installed), and runs every test. (The benchmarks are built by CI's second,
# optimised configuration.) With QUENOR_BUILD_ONLY=1 it stops once built.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install-deps.sh

jobs=$(nproc)
build=build/test
# clang compiles the sanitizer build, when installed: it builds the same units
# in well under half GCC's time, and its undefined-behaviour checks add calls
# through mistyped function pointers and float-to-integer overflows. CC and
# CXX still choose another; CI's optimised build stays with GCC, so both
# compilers keep building warning-free. (A build folder keeps the compiler it
# was first configured with.)
if [ -z "${CC:-}" ] && [ -z "${CXX:-}" ] && command -v clang >/dev/null && command -v clang++ >/dev/null; then
    export CC=clang CXX=clang++
fi
configure_start=$SECONDS
# Unoptimised (-O0): the optimiser working over the sanitizers' checks was
# most of the engine's compile time (about 60% of it, against next to nothing
# of the tests' run time, which is mostly the virtual display's drawing); the
# script compiler and interpreter stay optimised (see source/CMakeLists.txt).
# Line tables only (-g1): the sanitizers' reports keep every frame's file and
# line, inlined frames too, and writing the full debug information was a
# quarter of compiling an engine file. Configure with -g to debug with locals.
cmake -S . -B "$build" -G Ninja \
    -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_CXX_FLAGS_DEBUG="-O0 -g1" \
    -DQUENOR_SANITIZE=ON \
    -DQUENOR_WERROR=ON \
    -DQUENOR_UNITY=ON \
    -DQUENOR_TEST_PER_PROGRAM=ON \
    -DQUENOR_BUILD_BENCH=OFF
configure_seconds=$((SECONDS - configure_start))
build_start=$SECONDS
cmake --build "$build" -j "$jobs"
build_seconds=$((SECONDS - build_start))
# CI builds its second configuration first and runs both folders' tests in
# one run (see .ci/run).
if [ "${QUENOR_BUILD_ONLY:-0}" = 1 ]; then
    echo "Wall time of $build: configure ${configure_seconds} s, build ${build_seconds} s"
    exit 0
fi
tests_start=$SECONDS
status=0
bash tools/runTests.sh "$build" || status=$?
echo "Wall time of $build: configure ${configure_seconds} s, build ${build_seconds} s," \
    "tests $((SECONDS - tests_start)) s"
exit "$status"
