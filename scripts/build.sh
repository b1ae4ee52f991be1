#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-3-Clause
# Configures and builds into a build folder:
#   build.sh [folder] [cmake arguments...] [-- build arguments...]
# CSC_JOBS sets how many compilers run at once (default: one a core); CSC_WERROR=ON makes warnings
# errors (CI sets it).
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}
shift || true
configure=()
[ -n "${CSC_WERROR:-}" ] && configure+=("-DCSC_WERROR=$CSC_WERROR")
while [ $# -gt 0 ] && [ "$1" != "--" ]; do configure+=("$1"); shift; done
[ "${1:-}" = "--" ] && shift
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release "${configure[@]}" >/dev/null
cmake --build "$dir" -j"${CSC_JOBS:-$(nproc)}" "$@"
