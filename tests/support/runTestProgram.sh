#!/usr/bin/env bash
# Runs one test program with its arguments. When the program fails only
# because LeakSanitizer's own tracer thread crashed while it stopped the
# threads at exit ("Tracer caught signal"), with no test failed, it runs once
# more: that crash comes now and then in programs whose GL driver left its
# threads behind, and says nothing about the tests.
#
# With QUENOR_TEST_SHARDS=n and QUENOR_TEST_SHARD_INDEX=k (0 to n - 1) set,
# it runs every n-th of the program's suites from the k-th on, each suite
# whole: a suite that runs the game once for all its tests (SetUpTestSuite)
# then runs it in one share only, where GoogleTest's own shards deal out the
# tests one by one and would run it in each. The share is taken from the
# program's own list of its tests, under the filter it is given, so a suite
# added to a file is never left out.
set -u
if [ -n "${QUENOR_TEST_SHARDS:-}" ]; then
    if ! listed=$("$@" --gtest_list_tests); then
        echo "runTestProgram: the program did not list its tests:"
        echo "$listed"
        exit 1
    fi
    share=$(awk -v n="$QUENOR_TEST_SHARDS" -v k="${QUENOR_TEST_SHARD_INDEX:-0}" '
        /^[A-Za-z0-9_\/]+\.( |$)/ { suite = $1; take = (suites++ % n == k); next }
        /^  [A-Za-z0-9_\/]+( |$)/ { if (take) { printf "%s%s%s", separator, suite, $1; separator = ":" }; next }
        { take = 0 }' <<<"$listed")
    # An empty positive filter would run every test.
    set -- "$@" "--gtest_filter=${share:--*}"
fi
out=$(mktemp)
trap 'rm -f "$out"' EXIT
"$@" 2>&1 | tee "$out"
rc=${PIPESTATUS[0]}
if [ "$rc" -ne 0 ] && grep -q "Tracer caught signal" "$out" && ! grep -q '^\[  FAILED  \]' "$out"; then
    echo "runTestProgram: the leak checker's tracer crashed at exit; running the program again"
    "$@"
    rc=$?
fi
exit "$rc"
