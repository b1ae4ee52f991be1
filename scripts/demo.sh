#!/usr/bin/env bash
# Set-up, build the csc tool, and a short demonstration on the bundled sample.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh build -DCSC_BUILD_TESTS=ON -- --target csc_tool
exec build/bin/csc demo
