#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-3-Clause
# Installs the library from a build folder into a temporary prefix, then uses the installed tree as
# an outside project would: the consumer project built with find_package(csc) and with pkg-config,
# every installed header compiled on its own, and the installed csc tool. Nothing may need
# LD_LIBRARY_PATH or the build and source trees.
#   install-check.sh [build folder, default build]
set -euo pipefail
cd "$(dirname "$0")/.."
tree=$(pwd)
build=${1:-build}
[ -f "$build/CMakeCache.txt" ] || scripts/build.sh "$build"
cmake --build "$build" -j"$(nproc)"
build=$(cd "$build" && pwd)

work=$(mktemp -d /tmp/csc-install-check.XXXXXX)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
unset LD_LIBRARY_PATH
echo "== installed into $prefix"

echo "== consumer with find_package(csc)"
cmake -S tests/install/consumer -B "$work/consumer" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$work/consumer" >/dev/null
"$work/consumer/csc_consumer"

echo "== consumer with pkg-config"
export PKG_CONFIG_PATH
PKG_CONFIG_PATH=$(dirname "$(find "$prefix" -name csc.pc)")
# shellcheck disable=SC2046  # the flags are meant to split
c++ -std=c++17 -o "$work/consumer-pc" tests/install/consumer/main.cpp $(pkg-config --cflags --libs csc) \
  -Wl,-rpath,"$(pkg-config --variable=libdir csc)"
"$work/consumer-pc"

echo "== layout: libcsc in lib/, the package's own libraries in lib/csc/, shared data in share/csc/"
libdir=$(pkg-config --variable=libdir csc)
version=$(pkg-config --modversion csc)
soversion=${version%.*}
[ "${version%%.*}" = 0 ] || soversion=${version%%.*}
[ -e "$libdir/libcsc.so.$soversion" ] || { echo "no libcsc.so.$soversion in $libdir"; exit 1; }
others=$(find "$libdir" -maxdepth 1 -name '*.so*' ! -name 'libcsc.so*')
[ -z "$others" ] || { echo "libraries beside libcsc that belong in lib/csc/: $others"; exit 1; }
private=$(find "$libdir/csc" -name '*.so*' ! -name 'libcsc_*')
[ -z "$private" ] || { echo "private libraries without the csc_ prefix: $private"; exit 1; }
[ -f "$prefix/share/csc/csc-default.ocio" ] || { echo "no OpenColorIO configuration in share/csc/"; exit 1; }
for module in libcsc_ociowrapper.so libcsc_oiiowrapper.so; do
  [ -f "$libdir/csc/$module" ] || { echo "no $module in lib/csc/"; exit 1; }
done
# OpenImageIO comes in with its wrapper module, when a format other than PNG is first used.
if readelf -d "$libdir/libcsc.so.$soversion" | grep -q 'NEEDED.*OpenImageIO'; then
  echo "libcsc links OpenImageIO itself"; exit 1
fi
[ -z "$(find "$libdir" -name '*.ocio')" ] || { echo "an OpenColorIO configuration under lib/"; exit 1; }
[ -f "$prefix/share/bash-completion/completions/csc" ] || { echo "no bash completion in share/bash-completion/"; exit 1; }
[ -f "$prefix/share/man/man1/csc.1" ] || { echo "no csc.1 in share/man/man1/"; exit 1; }
man -l "$prefix/share/man/man1/csc.1" | grep -q "csc - convert images" || { echo "csc.1 does not render"; exit 1; }

echo "== every installed header compiles on its own"
headers=$(cd "$prefix/include/csc" && find . -name '*.h' | sort)
for header in $headers; do
  echo "#include \"${header#./}\"" | c++ -std=c++17 -fsyntax-only -Wall -Wextra -I"$prefix/include/csc" -x c++ - ||
    { echo "installed header ${header#./} does not compile on its own"; exit 1; }
done
echo "$(echo "$headers" | wc -l) headers"

echo "== the installed tool, away from the build and source trees"
cd "$work"
"$prefix/bin/csc" --version
"$prefix/bin/csc" pixel --from "BT.709" --to "BT.2100 PQ RGB Full" 1 1 1
# The OpenColorIO wrapper module and its default configuration are found beside libcsc.
env -u OCIO "$prefix/bin/csc" pixel --from ocio:ACEScg --to ocio:sRGB 0.5 0.25 0.75
"$prefix/bin/csc" demo >/dev/null
# A whole image: a PNG made by the build's sample maker, converted, read and measured.
"$build/bin/csc_make_sample" "$tree/samples/colour-bars.txt" "$work/sample.png"
"$prefix/bin/csc" convert "$work/sample.png" "$work/sample-pq.png" --to "BT.2100 PQ RGB Full"
"$prefix/bin/csc" info "$work/sample-pq.png"
# The other formats through the OpenImageIO wrapper module beside libcsc, both ways.
"$prefix/bin/csc" convert "$work/sample.png" "$work/sample-linear.exr" --to "BT.2020 Linear RGB Full"
"$prefix/bin/csc" convert "$work/sample-linear.exr" "$work/sample-back.png" --to "BT.709 RGB Full"
"$prefix/bin/csc" info "$work/sample-linear.exr" | grep -q OpenEXR || { echo "csc info does not read OpenEXR"; exit 1; }
"$prefix/bin/csc" delta-itp "$work/sample.png" "$work/sample.png" --fail-above 0 --json

module=$(find "$prefix" -name '_csc*.so' -print -quit)
if [ -n "$module" ]; then
  echo "== the installed Python module and csc-batch"
  python=$(sed -n 's/^#!//p;q' "$prefix/bin/csc-batch")
  PYTHONPATH=$(dirname "$(dirname "$module")") "$python" -c '
import csc, numpy
white = csc.convert(numpy.ones((1, 1, 3), numpy.float32), "BT.709", "BT.2100 PQ RGB Full")
assert abs(white[0, 0, 0] - 509 / 876) < 1e-5, white
print("csc", csc.__version__, "from", csc.__file__)'
  "$prefix/bin/csc-batch" --to "BT.2100 PQ RGB Full" --out-dir "$work/batch" --workers 1 --quiet "$work/sample.png"
  cmp "$work/batch/sample.png" "$work/sample-pq.png" || { echo "csc-batch wrote another file than csc convert"; exit 1; }
fi
if grep -rq --binary-files=text "$build" "$prefix"; then
  echo "the installed files still name the build folder"; exit 1
fi
echo "install check passed"
