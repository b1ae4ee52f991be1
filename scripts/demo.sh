#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-3-Clause
# Set-up, build, and the main job on a sample the project makes itself: BT.709 colour bars and
# ramps converted to BT.2100 PQ and back, then measured in Delta E ITP against the original, with
# a heat map beside it. Everything goes to build/demo/.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh build -DCSC_BUILD_TESTS=ON -- --target csc_tool csc_make_sample >/dev/null

out=build/demo
mkdir -p "$out"
sample=$out/colour-bars.png
pq=$out/colour-bars-pq.png
back=$out/colour-bars-back.png
map=$out/colour-bars-delta-itp.png

# Shows each command as it would be typed, then runs it.
csc() {
  local shown="\$ csc" argument
  for argument in "$@"; do
    case $argument in *[[:space:]]*) shown+=" \"$argument\"" ;; *) shown+=" $argument" ;; esac
  done
  echo "$shown"
  build/bin/csc "$@"
  echo
}

build/bin/csc_make_sample samples/colour-bars.txt "$sample"
echo "The sample: samples/colour-bars.txt as bars over grey, red, green and blue ramps, in $sample"
echo
csc info "$sample"
csc convert "$sample" "$pq" --to "BT.2100 PQ RGB Full"
# PNG files hold no colour-space chunk, so the way back says what the file is in.
csc convert "$pq" "$back" --from "BT.2100 PQ RGB Full" --to "BT.709 RGB Full"
csc delta-itp "$sample" "$back" --map "$map"
echo "8-bit PQ spreads its 256 codes from 0 to 10000 cd/m2, only 149 of them up to the 203 cd/m2 of"
echo "BT.709 white, so the way there and back misses by up to a few just noticeable differences,"
echo "most in the darks of the ramps. The heat map shows where: $map"
