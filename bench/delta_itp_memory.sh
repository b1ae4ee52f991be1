#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-3-Clause
# Peak memory of csc delta-itp, with and without --map, at 1080p, 4K and 8K, measured with GNU time
# (package "time"): the sample picture at each size against its round trip through BT.2100 PQ.
# Bytes a pixel are the peak less that of the same command on a 16x16 pair (the program, its
# libraries and tables), over the pixels.
#   bench/delta_itp_memory.sh [build folder]
set -euo pipefail
cd "$(dirname "$0")/.."
bin=${1:-build}/bin
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

peak_kb() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1; }

pair() {  # pair SIZE: $work/a-SIZE.png and its round trip $work/b-SIZE.png
    "$bin/csc_make_sample" samples/colour-bars.txt "$work/a-$1.png" "$1"
    "$bin/csc" convert "$work/a-$1.png" "$work/pq-$1.png" --to "BT.2100 PQ RGB Full" --compression fast
    "$bin/csc" convert "$work/pq-$1.png" "$work/b-$1.png" --from "BT.2100 PQ RGB Full" --to "BT.709 RGB Full" \
        --compression fast
}

pair 16x16
base=$(peak_kb "$bin/csc" delta-itp "$work/a-16x16.png" "$work/b-16x16.png")
base_map=$(peak_kb "$bin/csc" delta-itp "$work/a-16x16.png" "$work/b-16x16.png" --map "$work/map.png")
printf '%-10s %14s %12s %14s %12s\n' size "peak KB" "B/pixel" "peak KB --map" "B/pixel"
for size in 1920x1080 3840x2160 7680x4320; do
    pair "$size"
    pixels=$(( ${size%x*} * ${size#*x} ))
    plain=$(peak_kb "$bin/csc" delta-itp "$work/a-$size.png" "$work/b-$size.png")
    mapped=$(peak_kb "$bin/csc" delta-itp "$work/a-$size.png" "$work/b-$size.png" --map "$work/map.png")
    awk -v s="$size" -v p="$plain" -v m="$mapped" -v b="$base" -v bm="$base_map" -v n="$pixels" \
        'BEGIN { printf "%-10s %14d %12.2f %14d %12.2f\n", s, p, (p - b) * 1024 / n, m, (m - bm) * 1024 / n }' 
done
