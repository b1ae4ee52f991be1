#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-3-Clause
# Set-up, build and every test: test.sh [folder] [ctest arguments...]
# CSC_JOBS sets how many compilers and tests run at once (default: one a core).
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}
shift || true
scripts/setup.sh
scripts/build.sh "$dir" -DCSC_BUILD_TESTS=ON -DCSC_BUILD_BENCHMARKS=ON
ctest --test-dir "$dir" --output-on-failure -j"${CSC_JOBS:-$(nproc)}" "$@"
