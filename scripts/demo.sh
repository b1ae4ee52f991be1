#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-3-Clause
# Set-up, build, and the main job on a sample the project makes itself: BT.709 colour bars and
# ramps converted to BT.2100 PQ and back, at 16 bits (the default for PQ) and at 8, each measured
# in Delta E ITP against the original, with a heat map beside the 8-bit one; then the same picture
# as an OpenEXR file of linear light converted to a tagged PQ PNG. Everything goes to build/demo/.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh build -DCSC_BUILD_TESTS=ON -- --target csc_tool csc_make_sample >/dev/null

out=build/demo
mkdir -p "$out"
sample=$out/colour-bars.png
pq=$out/colour-bars-pq.png
back=$out/colour-bars-back.png
pq8=$out/colour-bars-pq8.png
back8=$out/colour-bars-back8.png
map=$out/colour-bars-delta-itp.png
exr=$out/colour-bars.exr
exrpq=$out/colour-bars-exr-pq.png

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
csc info "$pq"
# The file says what it is (cICP), so the way back needs no --from.
csc convert "$pq" "$back" --to "BT.709 RGB Full"
csc delta-itp "$sample" "$back"
echo "16-bit PQ keeps the round trip within a small fraction of a just noticeable difference."
echo
csc convert "$sample" "$pq8" --to "BT.2100 PQ RGB Full" --depth 8
csc convert "$pq8" "$back8" --to "BT.709 RGB Full"
csc delta-itp "$sample" "$back8" --map "$map"
echo "8-bit PQ spreads its 256 codes from 0 to 10000 cd/m2, only 149 of them up to the 203 cd/m2 of"
echo "BT.709 white, so the way there and back misses by up to a few just noticeable differences,"
echo "most in the darks of the ramps. The heat map shows where: $map"
echo

build/bin/csc_make_sample samples/colour-bars.txt "$exr"
echo "The same picture as linear BT.709 light in half floats: $exr"
echo
csc info "$exr"
csc convert "$exr" "$exrpq" --to "BT.2100 PQ RGB Full"
csc info "$exrpq"
csc delta-itp "$sample" "$exrpq"
