#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a while
# (FUZZ_SECONDS, default 60). Corpora are kept under build/fuzz/corpus; the
# committed seeds under fuzz/corpus start them.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install-deps.sh

build=build/fuzz
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DQUENOR_BUILD_FUZZ=ON -DQUENOR_BUILD_TESTS=OFF -DQUENOR_BUILD_BENCH=OFF
cmake --build "$build" -j "$(nproc)"

seconds=${FUZZ_SECONDS:-60}
for target in "$build"/fuzz/fuzz_*; do
    [ -x "$target" ] || continue
    name=$(basename "$target")
    corpus="$build/corpus/$name"
    mkdir -p "$corpus"
    # Committed seeds (fuzz/corpus/<kind>) are read alongside the working corpus.
    # The COLLADA targets share the hostile documents too.
    more=
    case "$name" in
        fuzz_Dso*) seeds=fuzz/corpus/dso ;;
        fuzz_ColladaDocumentFuzz | fuzz_ColladaImportFuzz)
            seeds="fuzz/corpus/${name#fuzz_}"
            more=fuzz/corpus/ColladaHostile ;;
        *) seeds="fuzz/corpus/${name#fuzz_}" ;;
    esac
    [ -d "$seeds" ] || seeds=
    echo "== $name ($seconds s)${seeds:+, seeds from $seeds}${more:+ and $more}"
    "$target" -max_total_time="$seconds" -rss_limit_mb=4096 -timeout=25 "$corpus" ${seeds:+"$seeds"} ${more:+"$more"}
done
