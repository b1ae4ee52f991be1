#!/usr/bin/env bash
# Configures and builds into a build folder:
#   build.sh [folder] [cmake arguments...] [-- build arguments...]
# CSC_JOBS sets how many compilers run at once (default: one a core).
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}
shift || true
configure=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do configure+=("$1"); shift; done
[ "${1:-}" = "--" ] && shift
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release "${configure[@]}" >/dev/null
cmake --build "$dir" -j"${CSC_JOBS:-$(nproc)}" "$@"
