#!/usr/bin/env bash
# Set-up, build, and a short demonstration of the csc tool on the bundled sample.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh build -DCSC_BUILD_TESTS=OFF -DCSC_BUILD_BENCHMARKS=OFF
exec build/bin/csc demo
