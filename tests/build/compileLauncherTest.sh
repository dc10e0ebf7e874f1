#!/usr/bin/env bash
# Checks cmake/compileLauncher.sh with a real compiler on a small header:
# the checksum beside a precompiled header is the same for two checkouts at
# other paths, changes with a header's contents and with an argument, and is
# gone after a failed compile; an object's compile reaches ccache with the
# build folder's paths behind -Xclang made relative.
#   compileLauncherTest.sh <launcher> <C++ compiler>
set -uo pipefail
launcher=$1
compiler=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0

check() { # check <description> <command>...
    if ! "${@:2}"; then
        echo "FAILED: $1"
        failures=$((failures + 1))
    fi
}

# A checkout: source/lib/shared.h (the header a precompiled header reads) and
# a build folder whose header list includes it.
checkout() { # checkout <folder> <contents of shared.h>
    mkdir -p "$1/source/lib" "$1/build/pch"
    printf '%s\n' "$2" >"$1/source/lib/shared.h"
    printf '#include "lib/shared.h"\n' >"$1/build/pch/list.hxx"
}

# Makes the precompiled header in the checkout's build folder as the build does.
precompile() { # precompile <folder> <extra argument>...
    (cd "$1/build" &&
        "$launcher" "$1" "$1/build" /nonexistent/ccache "$compiler" "${@:2}" -I"$1/source" \
            -x c++-header -MD -MT pch/list.hxx.pch -MF pch/list.hxx.pch.d \
            -o pch/list.hxx.pch -c "$1/build/pch/list.hxx")
}
sum() { cat "$1/build/pch/list.hxx.pch.sum"; }

first=$scratch/first
second=$scratch/a/second/checkout
checkout "$first" 'inline int shared() { return 1; }'
checkout "$second" 'inline int shared() { return 1; }'
check "precompiles" precompile "$first" -DLEVEL=1
check "precompiles at another path" precompile "$second" -DLEVEL=1
check "writes a checksum" test -s "$first/build/pch/list.hxx.pch.sum"
check "same inputs at other paths give the same checksum" test "$(sum "$first")" = "$(sum "$second")"

kept=$(sum "$second")
printf '%s\n' 'inline int shared() { return 2; }' >"$second/source/lib/shared.h"
check "precompiles an edited header" precompile "$second" -DLEVEL=1
check "a header's contents change the checksum" test "$(sum "$second")" != "$kept"

check "precompiles with another definition" precompile "$first" -DLEVEL=2
check "an argument changes the checksum" test "$(sum "$first")" != "$kept"

printf '%s\n' 'inline int shared() { return }' >"$first/source/lib/shared.h"
precompile "$first" -DLEVEL=1 2>/dev/null
check "a failed compile fails" test $? -ne 0
check "a failed compile leaves no checksum" test ! -e "$first/build/pch/list.hxx.pch.sum"

# An object: the launcher hands it to ccache (here a stand-in that prints its
# arguments and the cache's settings).
cat >"$scratch/ccache" <<'EOF'
#!/usr/bin/env bash
printf '%s\n' "$@" "base=$CCACHE_BASEDIR" "pch-sum=$CCACHE_PCH_EXTSUM"
EOF
chmod +x "$scratch/ccache"
handed=$(cd "$first/build" && "$launcher" "$first" "$first/build" "$scratch/ccache" "$compiler" \
    -Xclang -include -Xclang "$first/build/pch/list.hxx" -I"$first/source" -o object.o -c x.cpp)
expected=$(printf '%s\n' "$compiler" -Xclang -include -Xclang pch/list.hxx -I"$first/source" -o object.o -c x.cpp \
    "base=$first" "pch-sum=1")
check "an object's compile goes to ccache, the -Xclang path relative" test "$handed" = "$expected"

[ "$failures" -eq 0 ] && echo "compile launcher: all checks passed"
exit "$failures"
