#!/usr/bin/env bash
# The engine sits below the game: no file of source/ outside the game's
# folders (source/qv and source/krn_common) includes a header of theirs. The
# engine calls up into the game only through the hooks it declares and the
# game fills (source/qv/engineHooks.cpp). Prints each offending line and
# fails when there is one.
#   checkFloors.sh [<source folder>]   (default: the checkout's source/)
set -uo pipefail
source_dir=${1:-"$(dirname "$0")/../source"}
if [ ! -d "$source_dir" ]; then
    echo "checkFloors: no folder $source_dir" >&2
    exit 2
fi
cd "$source_dir" || exit 2
offences=$(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<](qv|krn_common)/' . |
    grep -vE '^\./(qv|krn_common)/')
if [ -n "$offences" ]; then
    echo "The engine includes the game's headers (it reaches the game only through its hooks):"
    printf '%s\n' "$offences"
    exit 1
fi
echo "The engine includes none of the game's headers."
