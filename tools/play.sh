#!/usr/bin/env bash
# Installs what is needed, builds the game in release form and runs it in the
# game folder the build assembles (build/release/game: the game's scripts
# beside the pictures, shapes and terrain the build generates).
#
# With a display it opens the title screen (New game leads into the crypt);
# with -level showcase, -frames N or without a display it shows the
# showcase level: a terrain of grass and rock under a
# scattering sky with clouds and a sun that moves with the time of day,
# crates and a pillar by a pond that mirrors them, a road and a river, a
# stand of firs (the far ones drawn as pictures), a warm point light, a
# blue spot light, smoke, a scorch mark, grass, rain and a post effect.
# There Escape or closing the window quits. Without a display it draws the
# frames on the null device, prints the frame rate and exits. Arguments are
# passed on to the game, e.g.
#   bash tools/play.sh -lighting basic -frames 300 -shot showcase
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install-deps.sh

build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUENOR_BUILD_TESTS=OFF -DQUENOR_BUILD_BENCH=OFF \
    -DQUENOR_UNITY=OFF
cmake --build "$build" -j "$(nproc)"
# Without a display the window system has nothing to open; its dummy driver
# lets the program start on the null device instead.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    export SDL_VIDEODRIVER=dummy
fi
cd "$build/game"
exec ../vorlith main.cs "$@"
