#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-3-Clause
# What the csc tool costs before it does any work, against a baseline: another commit built in a
# folder of its own, measured in the same run. Figures: milliseconds a run of `csc --version`, of
# `csc convert` of a small PNG (the colour-bar sample at 64x32, to PQ) and of the same into OpenEXR,
# each the median of 5 rounds of 20 runs, both builds back to back in every round, with the ratio
# to the baseline; the shared objects started (their initialisers called) by `csc --version` and
# those ldd lists for libcsc; with --ctest, the wall time of the tool's CTest suites (^csc_), the
# median of 5 runs of each folder in turn, CSC_JOBS at once (default 4).
#   bench/startup.sh BASELINE_BUILD [BUILD, default build] [--ctest]
set -euo pipefail
cd "$(dirname "$0")/.."
[ $# -ge 1 ] || { echo "usage: bench/startup.sh BASELINE_BUILD [BUILD] [--ctest]" >&2; exit 2; }
baseline=$(cd "$1" && pwd)
build=build
ctest_too=false
for argument in "${@:2}"; do
    if [ "$argument" = --ctest ]; then ctest_too=true; else build=$argument; fi
done
build=$(cd "$build" && pwd)
rounds=5
runs=20
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$build/bin/csc_make_sample" samples/colour-bars.txt "$work/small.png" 64x32

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# Milliseconds a run of the command, over $runs runs.
per_run_ms() {
    local start end
    start=$(date +%s%N)
    for ((i = 0; i < runs; ++i)); do "$@" >/dev/null 2>&1; done
    end=$(date +%s%N)
    awk -v t=$((end - start)) -v n="$runs" 'BEGIN { printf "%.3f\n", t / n / 1e6 }'
}

commands=(
    "--version"
    "convert $work/small.png $work/out.png --to PQ"
    "convert $work/small.png $work/out.exr --to PQ"
)
printf '%-44s %12s %12s %8s\n' "command" "baseline ms" "ms" "ratio"
for command in "${commands[@]}"; do
    read -r -a words <<<"$command"
    : >"$work/base" && : >"$work/new"
    for ((round = 0; round < rounds; ++round)); do
        per_run_ms "$baseline/bin/csc" "${words[@]}" >>"$work/base"
        per_run_ms "$build/bin/csc" "${words[@]}" >>"$work/new"
    done
    b=$(median <"$work/base") && n=$(median <"$work/new")
    awk -v c="csc ${command//$work\//}" -v b="$b" -v n="$n" \
        'BEGIN { printf "%-44s %12.2f %12.2f %8.3f\n", c, b, n, n / b }'
done

started() { LD_DEBUG=files "$1/bin/csc" --version 2>&1 >/dev/null | grep -c 'calling init'; }
listed() { ldd "$1/lib/libcsc.so" | wc -l; }
printf '%-44s %12s %12s\n' "shared objects" "baseline" "build"
printf '%-44s %12d %12d\n' "started by csc --version" "$(started "$baseline")" "$(started "$build")"
printf '%-44s %12d %12d\n' "listed by ldd libcsc.so" "$(listed "$baseline")" "$(listed "$build")"

if $ctest_too; then
    : >"$work/base" && : >"$work/new"
    for ((round = 0; round < rounds; ++round)); do
        for folder in "$baseline" "$build"; do
            start=$(date +%s%N)
            ctest --test-dir "$folder" -R '^csc_' -j"${CSC_JOBS:-4}" >"$work/ctest.log" 2>&1 ||
                { cat "$work/ctest.log"; exit 1; }
            end=$(date +%s%N)
            awk -v t=$((end - start)) 'BEGIN { printf "%.2f\n", t / 1e9 }' \
                >>"$work/$([ "$folder" = "$baseline" ] && echo base || echo new)"
        done
    done
    b=$(median <"$work/base") && n=$(median <"$work/new")
    awk -v b="$b" -v n="$n" -v j="${CSC_JOBS:-4}" \
        'BEGIN { printf "%-44s %12.2f %12.2f %8.3f\n", "ctest -R ^csc_ -j" j " (s)", b, n, n / b }'
fi
