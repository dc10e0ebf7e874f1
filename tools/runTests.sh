#!/usr/bin/env bash
# Runs the tests of the build folders named (tools/test.sh's, and CI's
# second configuration beside it) in one CTest run, and prints its wall time.
#
#     bash tools/runTests.sh build/test [build/default ...]
#
# One run over several folders keeps every core busy to the end: run one
# after the other, each folder's last and longest cases ran beside idle
# cores. CTest runs more cases at once than the machine has cores, since the
# suites that run the game (most of the tests' time) spend a part of it
# waiting on the game's window, its frames and xdotool. CTest takes a case's
# folder and environment by its name, so the folders' cases need names of
# their own (CI's second folder ends them in QUENOR_TEST_SUFFIX).
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "$#" -eq 0 ]; then
    echo "usage: $0 BUILD_FOLDER..." >&2
    exit 2
fi
if [ "$#" -eq 1 ]; then
    folder=$1
else
    # A folder of its own lists the build folders' tests, so that CTest's
    # record of their times (which it starts the longest by) is kept apart
    # from each folder's own.
    folder=build/all-tests
    mkdir -p "$folder"
    : > "$folder/CTestTestfile.cmake"
    for build in "$@"; do
        echo "subdirs(\"$(cd "$build" && pwd)\")" >> "$folder/CTestTestfile.cmake"
    done
    cp "$1/CTestCustom.cmake" "$folder/"
fi

# Half as many again as cores. On two, both CI folders' tests took 580 s one
# folder after the other at two cases at a time, 480 s in one run at three;
# four gained nothing more.
jobs=$(((3 * $(nproc) + 1) / 2))
cd "$folder"
tests_start=$SECONDS
status=0
ctest --output-on-failure --timeout 300 -j "$jobs" || status=$?
echo "Wall time of the tests: $((SECONDS - tests_start)) s"
exit "$status"
