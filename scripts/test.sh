#!/usr/bin/env bash
# Sets up, builds and runs every test. Exits non-zero when any test fails.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${ORVA_BUILD_DIR:-$root/build}"

"$root/scripts/setup.sh"
ctest --test-dir "$build" --output-on-failure --no-tests=error -j2
