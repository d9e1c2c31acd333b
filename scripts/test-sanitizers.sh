#!/usr/bin/env bash
# Builds the core, the command line and their tests with AddressSanitizer
# and UndefinedBehaviorSanitizer into ./build-asan and runs the tests.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${ORVA_ASAN_DIR:-$root/build-asan}"
"$root/scripts/setup.sh" > /dev/null  # the packages; the normal build is a cheap no-op by now
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVA_SANITIZE=ON \
  -DORVA_BUILD_GUI=OFF -DORVA_BUILD_BENCH=OFF > /dev/null
cmake --build "$build" -j2
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  ctest --test-dir "$build" --output-on-failure --no-tests=error -j2
