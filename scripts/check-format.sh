#!/usr/bin/env bash
# Fails when a C++ file of the repository differs from what clang-format makes of
# it with the repository's .clang-format; prints the files that do. With --fix it
# formats them instead.
set -euo pipefail
cd "$(dirname "$0")/.."

CLANG_FORMAT=${CLANG_FORMAT:-clang-format}
mapfile -t files < <(git ls-files -- '*.cpp' '*.h' 2>/dev/null || find src app tests tools bench -name '*.cpp' -o -name '*.h')

if [ "${1:-}" = "--fix" ]; then
  printf '%s\0' "${files[@]}" | xargs -0 -P "$(nproc)" -n 50 "$CLANG_FORMAT" -i
  exit 0
fi

bad=$(printf '%s\0' "${files[@]}" | xargs -0 -P "$(nproc)" -n 50 "$CLANG_FORMAT" --dry-run 2>&1 |
  sed -n 's/^\(.*\):[0-9]*:[0-9]*: warning: code should be clang-formatted.*/\1/p' | sort -u)
if [ -n "$bad" ]; then
  echo "Not formatted (scripts/check-format.sh --fix formats them):"
  echo "$bad"
  exit 1
fi
echo "All ${#files[@]} files formatted."
