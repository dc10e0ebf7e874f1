#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a while
# (FUZZ_SECONDS, default 60) over its committed seeds and its working
# corpus. Every target runs, whatever the others did; the script fails when
# any of them reported (a crash, a sanitizer report, a leak, a timeout or
# more memory than the limit), and names them at the end. The inputs that
# made a report are kept under build/fuzz/artifacts.
#   bash tools/fuzz.sh                     every target
#   bash tools/fuzz.sh RoadGhostFuzz ...   the named targets only
# FUZZ_JOBS sets the build's jobs (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install-deps.sh

build=build/fuzz
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DQUENOR_BUILD_FUZZ=ON -DQUENOR_BUILD_TESTS=OFF -DQUENOR_BUILD_BENCH=OFF
jobs=${FUZZ_JOBS:-$(nproc)}
if [ $# -gt 0 ]; then
    cmake --build "$build" -j "$jobs" --target "${@/#/fuzz_}"
else
    cmake --build "$build" -j "$jobs"
fi

targets=()
if [ $# -gt 0 ]; then
    for name in "$@"; do targets+=("$build/fuzz/fuzz_$name"); done
else
    targets=("$build"/fuzz/fuzz_*)
fi

seconds=${FUZZ_SECONDS:-60}
artifacts="$build/artifacts"
mkdir -p "$artifacts"
failed=()
for target in "${targets[@]}"; do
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
    if ! "$target" -max_total_time="$seconds" -rss_limit_mb=4096 -timeout=25 \
        -artifact_prefix="$artifacts/$name-" "$corpus" ${seeds:+"$seeds"} ${more:+"$more"}; then
        failed+=("$name")
    fi
done

if [ ${#failed[@]} -gt 0 ]; then
    echo "Fuzz targets that reported: ${failed[*]} (inputs in $artifacts)"
    exit 1
fi
echo "No fuzz target reported."
