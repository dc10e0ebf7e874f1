#!/usr/bin/env bash
# Installs what is needed, builds the engine and its tests under
# AddressSanitizer and UndefinedBehaviorSanitizer with warnings as errors,
# and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install-deps.sh

jobs=$(nproc)
build=build/test
cmake -S . -B "$build" -G Ninja \
    -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" \
    -DQUENOR_SANITIZE=ON \
    -DQUENOR_WERROR=ON \
    -DQUENOR_UNITY=ON \
    -DQUENOR_TEST_PER_PROGRAM=ON
cmake --build "$build" -j "$jobs"
cd "$build"
ctest --output-on-failure --timeout 300 -j "$jobs"
