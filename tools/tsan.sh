#!/usr/bin/env bash
# Builds the test programs whose code runs on several threads (the sound
# system's streaming and buffers) under ThreadSanitizer and runs them.
# Usage: tools/tsan.sh [test program ...]   (default: test_sfx)
set -euo pipefail
cd "$(dirname "$0")/.."

programs=("$@")
[ ${#programs[@]} -eq 0 ] && programs=(test_sfx)
build=build/tsan
suppressions="$(pwd)/tools/tsan.supp"
cmake -S . -B "$build" -G Ninja \
    -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" \
    -DQUENOR_SANITIZE_THREAD=ON \
    -DQUENOR_UNITY=ON \
    -DQUENOR_BUILD_BENCH=OFF
cmake --build "$build" -j "$(nproc)" --target "${programs[@]}"
cd "$build/tests"
for program in "${programs[@]}"; do
    SDL_VIDEODRIVER=dummy \
        TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$suppressions" \
        "./$program" --gtest_shuffle --gtest_repeat=3
done
