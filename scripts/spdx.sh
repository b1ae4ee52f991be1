#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-3-Clause
# Every source file (C++, CMake, shell, Python) starts with the project's SPDX licence line, after
# its #! line if it has one:
#   spdx.sh          lists the files without it and fails if there are any (CI runs this)
#   spdx.sh --fix    adds the line to those files
set -euo pipefail
cd "$(dirname "$0")/.."
identifier="SPDX-License-Identifier: BSD-3-Clause"
fix=false
case "${1:-}" in
  "") ;;
  --fix) fix=true ;;
  *) echo "usage: spdx.sh [--fix]" >&2; exit 2 ;;
esac

sources() {
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -co --exclude-standard -- '*.cpp' '*.c' '*.h' '*.hpp' '*.py' '*.sh' '*.cmake' '*.cmake.in' \
      '*.pc.in' '*CMakeLists.txt' '.ci/run'
  else
    find . -path './build*' -prune -o -type f \( -name '*.cpp' -o -name '*.c' -o -name '*.h' -o -name '*.hpp' \
      -o -name '*.py' -o -name '*.sh' -o -name '*.cmake' -o -name '*.cmake.in' -o -name '*.pc.in' \
      -o -name CMakeLists.txt -o -path ./.ci/run \) -print | sed 's|^\./||'
  fi
}

comment_for() {
  case "$1" in
    *.cpp | *.c | *.h | *.hpp) echo "// $identifier" ;;
    *) echo "# $identifier" ;;
  esac
}

missing=()
while IFS= read -r file; do
  [ -f "$file" ] || continue
  first=$(head -n 1 "$file")
  if [ "${first#\#!}" != "$first" ]; then
    line=$(sed -n 2p "$file")
  else
    line=$first
  fi
  case "$line" in *"$identifier"*) continue ;; esac
  missing+=("$file")
done < <(sources)

if [ ${#missing[@]} -eq 0 ]; then
  echo "every source file has its SPDX line"
  exit 0
fi
if ! $fix; then
  printf 'no SPDX line (scripts/spdx.sh --fix adds it): %s\n' "${missing[@]}" >&2
  exit 1
fi
for file in "${missing[@]}"; do
  comment=$(comment_for "$file")
  if [ "$(head -c 2 "$file")" = "#!" ]; then
    sed -i "1a $comment" "$file"
  elif [ -s "$file" ]; then
    sed -i "1i $comment" "$file"
  else
    echo "$comment" >"$file"
  fi
done
echo "added the SPDX line to ${#missing[@]} files"
