#!/usr/bin/env bash
# Launches every compile of the build (see cmake/QuenorCompilerCache.cmake):
#   compileLauncher.sh <source folder> <build folder> <ccache> <compiler> <argument>...
# An object compiles through ccache, keyed on paths relative to the source
# folder. A precompiled header compiles without it, since the header holds the
# absolute paths of its own build folder and one made in another checkout is
# wrong here; beside it goes "<header>.sum", the checksum ccache takes in place
# of the header's bytes when it keys the files that use it. The header's bytes
# differ from one checkout to the next even where its inputs are the same; the
# checksum covers everything those bytes come from, with the two folders
# named relative: the compiler, its arguments, and the name and contents of
# every file the header was made from (its dependency file lists them, the
# system headers and the list of headers among them). A header whose checksum
# cannot be made gets none, and its users are keyed on its bytes.
set -uo pipefail

source_folder=$1
build_folder=$2
ccache=$3
shift 3

export CCACHE_BASEDIR="$source_folder"
export CCACHE_NOHASHDIR=1
export CCACHE_SLOPPINESS=pch_defines,time_macros
export CCACHE_PCH_EXTSUM=1
# Every file is keyed on the compiler's own list of its headers (depend mode)
# instead of on a preprocessor run first, which was 15% of every compile that
# missed: a whole build's worth on an empty cache. A unity batch names its
# files by their path in the project (cmake/QuenorUnity.cmake), so it is the
# same text in every checkout.
export CCACHE_DEPEND=1

output=
depfile=
previous=
for argument in "$@"; do
    case $previous in
        -o) output=$argument ;;
        -MF) depfile=$argument ;;
    esac
    previous=$argument
done

case $output in
    *.pch | *.gch) ;;
    *)
        # ccache makes the paths it knows relative, but not one it passes on
        # to clang behind -Xclang (the precompiled header's "-include"): the
        # compiler runs in the build folder, which names it as well.
        arguments=()
        previous=
        for argument in "$@"; do
            if [ "$previous" = -Xclang ] && [ "${argument#"$PWD"/}" != "$argument" ]; then
                argument=${argument#"$PWD"/}
            fi
            arguments+=("$argument")
            previous=$argument
        done
        exec "$ccache" "${arguments[@]}"
        ;;
esac

sum=$output.sum
rm -f "$sum"
"$@" || exit
[ -n "$depfile" ] && [ -f "$depfile" ] || exit 0

# Names the build and source folders relative, the build folder first: it may
# lie inside the source folder or outside it.
relative() {
    local line
    while IFS= read -r line; do
        line=${line//"$build_folder"/<build>}
        printf '%s\n' "${line//"$source_folder"/.}"
    done
}

# The dependency file: "<output>: <input> <input> \" lines.
inputs=$(sed -e 's/\\$//' "$depfile" | tr '\n' ' ')
read -ra inputs <<<"${inputs#*: }"
[ "${#inputs[@]}" -gt 0 ] || exit 0

compiler=$(command -v "$1") || exit 0
checksum=$(
    {
        "$compiler" --version
        stat -L -c '%s %Y' "$compiler"
        printf '%s\n' "$@"
        sha256sum -- "${inputs[@]}"
    } | relative | sha256sum
) || exit 0
printf '%s\n' "${checksum%% *}" >"$sum.tmp" && mv -f "$sum.tmp" "$sum"
exit 0
