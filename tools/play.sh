#!/usr/bin/env bash
# Installs what is needed, builds the game in release form and runs it.
# Arguments are passed on to the game.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install-deps.sh

build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUENOR_BUILD_TESTS=OFF -DQUENOR_BUILD_BENCH=OFF \
    -DQUENOR_UNITY=OFF
cmake --build "$build" -j "$(nproc)"
cd game
exec "../$build/vorlith" "$@"
