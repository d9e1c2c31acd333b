#!/bin/sh
# Fails when a C++ file of the tree is not as clang-format (.clang-format at
# the top) would write it, naming the files; with --fix, formats them.
# Usage: scripts/check-format.sh [--fix]
set -eu
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
command -v clang-format > /dev/null || { echo "check-format: clang-format is not installed" >&2; exit 2; }
files=$(git ls-files '*.cpp' '*.h')
if [ "${1:-}" = "--fix" ]; then
  printf '%s\n' "$files" | xargs clang-format -i
  exit 0
fi
status=0
for file in $files; do
  if ! clang-format --dry-run --Werror "$file" > /dev/null 2>&1; then
    echo "check-format: $file is not formatted (scripts/check-format.sh --fix formats it)" >&2
    status=1
  fi
done
exit "$status"
