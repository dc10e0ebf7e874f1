#!/usr/bin/env bash
# Runs one test program with its arguments. When the program fails only
# because LeakSanitizer's own tracer thread crashed while it stopped the
# threads at exit ("Tracer caught signal"), with no test failed, it runs once
# more: that crash comes now and then in programs whose GL driver left its
# threads behind, and says nothing about the tests.
set -u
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
