#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-3-Clause
# Peak memory of a whole-file conversion at 1080p, 4K and 8K, measured with GNU time (package
# "time"): csc convert and CSC::ConvertImageFile (csc_convert_probe), both PNG to PNG a band of
# rows at a time, 8-bit BT.709 -> 8-bit BT.2020, 8-bit BT.709 -> 16-bit PQ and 16-bit PQ ->
# 16-bit BT.709. Bytes a pixel are the peak less that of the same command on 16x16, over the
# pixels; the goal is at most 2x the output's decoded size (3 bytes a pixel at 8 bits, 6 at 16).
#   bench/convert_memory.sh [build folder]
set -euo pipefail
cd "$(dirname "$0")/.."
bin=${1:-build}/bin
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

peak_kb() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1; }

inputs() {  # inputs SIZE: 8-bit BT.709 $work/a-SIZE.png and 16-bit PQ $work/pq-SIZE.png
    "$bin/csc_make_sample" samples/colour-bars.txt "$work/a-$1.png" "$1"
    "$bin/csc" convert "$work/a-$1.png" "$work/pq-$1.png" --to "BT.2100 PQ RGB Full" --compression fast
}

cases=("a BT.2020 RGB Full" "a BT.2100 PQ RGB Full" "pq BT.709 RGB Full")
inputs 16x16
declare -A base
for c in "${cases[@]}"; do
    read -r in space <<<"$c"
    base["csc $c"]=$(peak_kb "$bin/csc" convert "$work/$in-16x16.png" "$work/out.png" --to "$space")
    base["probe $c"]=$(peak_kb "$bin/csc_convert_probe" "$work/$in-16x16.png" "$work/out.png" "$space")
done
printf '%-10s %-28s %12s %8s %12s %8s\n' size conversion "csc KB" "B/px" "banded KB" "B/px"
for size in 1920x1080 3840x2160 7680x4320; do
    inputs "$size"
    pixels=$(( ${size%x*} * ${size#*x} ))
    for c in "${cases[@]}"; do
        read -r in space <<<"$c"
        whole=$(peak_kb "$bin/csc" convert "$work/$in-$size.png" "$work/out.png" --to "$space")
        banded=$(peak_kb "$bin/csc_convert_probe" "$work/$in-$size.png" "$work/out.png" "$space")
        awk -v s="$size" -v c="$([ "$in" = a ] && echo 8-bit BT.709 || echo 16-bit PQ)->$space" -v w="$whole" -v b="$banded" \
            -v bw="${base["csc $c"]}" -v bb="${base["probe $c"]}" -v n="$pixels" \
            'BEGIN { printf "%-10s %-28s %12d %8.2f %12d %8.2f\n", s, c, w, (w - bw) * 1024 / n, b, (b - bb) * 1024 / n }'
    done
done
