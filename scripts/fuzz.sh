#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-3-Clause
# Builds the libFuzzer targets with clang (AddressSanitizer + UndefinedBehaviorSanitizer) and runs
# each for a while over a scratch copy of its seed corpus:
#   fuzz.sh [seconds per target, default 60] [target ...]
# New inputs stay in build-fuzz/corpus/<target>; a crash leaves its input in build-fuzz/crashes/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
scripts/setup.sh
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCSC_BUILD_FUZZERS=ON -DCSC_SANITIZE=address,undefined \
  -DCSC_BUILD_TESTS=OFF -DCSC_BUILD_BENCHMARKS=OFF ${CSC_WERROR:+-DCSC_WERROR="$CSC_WERROR"} >/dev/null
cmake --build build-fuzz -j"$(nproc)"

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for d in fuzz/*/; do [ -d "$d/corpus" ] && targets+=("$(basename "$d")"); done
fi
if [ ${#targets[@]} -eq 0 ]; then
  echo "no fuzz targets yet"
  exit 0
fi
mkdir -p build-fuzz/crashes
for t in "${targets[@]}"; do
  mkdir -p "build-fuzz/corpus/$t"
  echo "== fuzzing $t for ${seconds}s =="
  ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1 UBSAN_OPTIONS=print_stacktrace=1 \
    "build-fuzz/bin/${t}_fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 \
      -artifact_prefix="build-fuzz/crashes/${t}-" -print_final_stats=1 \
      "build-fuzz/corpus/$t" "fuzz/$t/corpus"
done
