#!/usr/bin/env bash
# Sets up, builds and runs every test. Exits non-zero when any test fails.
# Arguments go to CMake's configure step (CI turns warnings into errors).
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${ORVA_BUILD_DIR:-$root/build}"

# shellcheck source=lib/packages.sh
. "$root/scripts/lib/packages.sh"
# Only the tests need these: the table export is opened in Calc and Python.
ensure_packages libreoffice-calc-nogui python3

"$root/scripts/setup.sh" "$@"
ctest --test-dir "$build" --output-on-failure --no-tests=error -j2
