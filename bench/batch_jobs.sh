#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-3-Clause
# csc convert over a batch of 1080p PNG files with --jobs 8 against --jobs 1: wall time and resident
# peak (GNU time, package "time"), five runs of each, taken in turns so that all see the same
# machine; medians, their ratios, and the load average around the runs (the machine is shared).
#   bench/batch_jobs.sh [build folder] [files]
# Two pairs: "pinned" runs --jobs 1 on one processor and --jobs 8 on eight (taskset), the batch's own
# parallelism as one core against eight; "free" runs both on every processor, where --jobs 1 already
# deflates each file on several threads.
set -euo pipefail
cd "$(dirname "$0")/.."
bin=${1:-build}/bin
files=${2:-50}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The sample with grain of its own in each file, so that every file decodes and deflates as a
# photograph would rather than as flat bars.
mkdir "$work/in"
for ((i = 0; i < files; i++)); do
    "$bin/csc_make_sample" samples/colour-bars.txt "$work/in/$i.png" 1920x1080 "$i"
done

run() {  # run JOBS [taskset list]: "seconds peak-KB" of one batch
    local pin=()
    [ $# -gt 1 ] && pin=(taskset -c "$2")
    rm -rf "$work/out"
    /usr/bin/time -f '%e %M' "${pin[@]}" "$bin/csc" convert --quiet --to "BT.2100 PQ RGB Full" --jobs "$1" \
        --out-dir "$work/out" "$work"/in/*.png 2>&1 >/dev/null | tail -1
}
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
field() { printf '%s\n' "${@:2}" | cut -d' ' -f"$1" | median; }

pinned1=() pinned8=() free1=() free8=()
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) processors"
for r in 1 2 3 4 5; do
    pinned1+=("$(run 1 0)")
    pinned8+=("$(run 8 0-7)")
    free1+=("$(run 1)")
    free8+=("$(run 8)")
done
echo "load after:  $(cut -d' ' -f1-3 /proc/loadavg)"
single=$(/usr/bin/time -f %M "$bin/csc" convert --quiet "$work/in/0.png" "$work/single.png" \
    --to "BT.2100 PQ RGB Full" 2>&1 >/dev/null | tail -1)
echo "$files files of 1920x1080, medians of 5; one file alone peaks at $single KB"
report() {  # report NAME "runs of --jobs 1" "runs of --jobs 8"
    local -a a b
    read -r -a a <<<"$2"
    read -r -a b <<<"$3"
    awk -v name="$1" -v t1="${a[0]}" -v m1="${a[1]}" -v t8="${b[0]}" -v m8="${b[1]}" -v s="$single" 'BEGIN {
        printf "  %-7s --jobs 1 %7.2f s %8d KB (%.2f x one file)   --jobs 8 %7.2f s %8d KB   ratio %.2f\n",
               name, t1, m1, m1 / s, t8, m8, t1 / t8 }'
}
report pinned "$(field 1 "${pinned1[@]}") $(field 2 "${pinned1[@]}")" "$(field 1 "${pinned8[@]}") $(field 2 "${pinned8[@]}")"
report free "$(field 1 "${free1[@]}") $(field 2 "${free1[@]}")" "$(field 1 "${free8[@]}") $(field 2 "${free8[@]}")"
echo "target: pinned ratio at least 6"
