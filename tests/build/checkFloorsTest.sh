#!/usr/bin/env bash
# Checks tools/checkFloors.sh on small trees of its own: the game's folders
# may include each other, and an include of theirs from any engine file (in
# either form, in a folder of the engine named like one of the game's too)
# fails the check with the file named.
#   checkFloorsTest.sh <checkFloors.sh>
set -uo pipefail
check_floors=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0

fail() {
    echo "FAILED: $1"
    failures=$((failures + 1))
}

# A tree whose game folders include each other and the engine.
tree() { # tree <folder>
    mkdir -p "$1/qv/units" "$1/krn_common" "$1/qnr/level" "$1/gui/qv"
    printf '#include "krn_common/gameMap.h"\n#include "qnr/level/trigger.h"\n' >"$1/qv/units/rtsUnit.cpp"
    printf '#include "qv/gameSystems.h"\n' >"$1/krn_common/gameMap.cpp"
    printf '#include "qnr/level/trigger.h"\n' >"$1/qnr/level/trigger.cpp"
}

tree "$scratch/clean"
if ! out=$(bash "$check_floors" "$scratch/clean"); then
    fail "the game's folders including each other and the engine: $out"
fi

cases=(
    'qnr/level/trigger.cpp|#include "qv/gamecontrol/gameController.h"'
    'qnr/level/trigger.h|  #  include <krn_common/gameIO.h>'
    'gui/qv/view.cpp|#include "qv/gridObject.h"'
    'main.cpp|#include "krn_common/gameMap.h"'
)
index=0
for entry in "${cases[@]}"; do
    file=${entry%%|*}
    line=${entry#*|}
    index=$((index + 1))
    folder=$scratch/case$index
    tree "$folder"
    printf '%s\n' "$line" >>"$folder/$file"
    if out=$(bash "$check_floors" "$folder"); then
        fail "$file with '$line' passed"
    elif ! grep -qF "./$file:" <<<"$out"; then
        fail "$file with '$line' was not named: $out"
    fi
done

if bash "$check_floors" "$scratch/nowhere" >/dev/null 2>&1; then
    fail "a missing folder passed"
fi

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "checkFloors: every case held"
