#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-3-Clause
# Builds the Debian package from a build folder, installs it into this machine with dpkg -i, runs
# the installed tool and builds the consumer project against the installed package (CMake and
# pkg-config, nothing but the system's own paths), then purges the package again, also when a step
# fails, so later steps and re-runs find the machine as it was.
#   package-check.sh [build folder, default build]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
[ -f "$build/CMakeCache.txt" ] || scripts/build.sh "$build"
cmake --build "$build" -j"${CSC_JOBS:-$(nproc)}" >/dev/null
build=$(cd "$build" && pwd)
as_root=""
[ "$(id -u)" -ne 0 ] && as_root="sudo"

work=$(mktemp -d /tmp/csc-package-check.XXXXXX)
trap 'rm -rf "$work"' EXIT
echo "== cpack -G DEB"
(cd "$build" && cpack -G DEB >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; exit 1; }
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
package="$build/csc_${version}_$(dpkg --print-architecture).deb"
[ -f "$package" ] || { echo "no package $package"; exit 1; }

# One package check in the machine at a time: the package is installed for all of it.
exec 9>/tmp/csc-package-check.lock
flock 9
trap '$as_root dpkg --purge csc >/dev/null 2>&1 || true; rm -rf "$work"' EXIT
echo "== dpkg -i $(basename "$package")"
$as_root dpkg -i "$package" >/dev/null
unset LD_LIBRARY_PATH PKG_CONFIG_PATH CMAKE_PREFIX_PATH

echo "== the installed tool"
[ "$(command -v csc)" = /usr/bin/csc ] || { echo "csc is not /usr/bin/csc"; exit 1; }
[ "$(csc --version)" = "csc $version" ] || { echo "csc --version is not csc $version"; exit 1; }
(cd "$work" && csc pixel --from "BT.709" --to "BT.2100 PQ RGB Full" 1 1 1)
(cd "$work" && env -u OCIO csc pixel --from ocio:ACEScg --to ocio:sRGB 0.5 0.25 0.75)
# A format other than PNG, through the OpenImageIO wrapper module installed beside libcsc.
"$build/bin/csc_make_sample" samples/colour-bars.txt "$work/sample.png"
(cd "$work" && csc convert sample.png sample.exr --to "BT.2020 Linear RGB Full" && csc info sample.exr >/dev/null)

if dpkg -L csc | grep -q '/_csc[^/]*\.so$'; then
  echo "== the installed Python module, found by the system's python3"
  (cd "$work" && /usr/bin/python3 -c 'import csc; print("csc", csc.__version__, "from", csc.__file__)' |
    grep -q "from /usr/lib/python3/dist-packages/csc/") || { echo "python3 does not find the installed csc"; exit 1; }
  (cd "$work" && csc-batch --help >/dev/null)
fi

echo "== consumer with find_package(csc)"
cmake -S tests/install/consumer -B "$work/consumer" >/dev/null
cmake --build "$work/consumer" >/dev/null
"$work/consumer/csc_consumer"

echo "== consumer with pkg-config"
# shellcheck disable=SC2046  # the flags are meant to split
c++ -std=c++17 -o "$work/consumer-pc" tests/install/consumer/main.cpp $(pkg-config --cflags --libs csc)
"$work/consumer-pc"

echo "== dpkg --purge csc"
$as_root dpkg --purge csc >/dev/null
[ ! -e /usr/bin/csc ] && [ ! -e /usr/lib/pkgconfig/csc.pc ] || { echo "the package left files behind"; exit 1; }
echo "package check passed"
