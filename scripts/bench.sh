#!/usr/bin/env bash
# Sets up, builds and runs the benchmarks; each prints ratios measured side
# by side in one run.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${ORVA_BUILD_DIR:-$root/build}"
"$root/scripts/setup.sh"
"$build/bin/orva-batch-bench" "${ROUNDS:-5}"
echo
"$build/bin/orva-archive-bench" "${ROUNDS:-5}" ${ORVA_EARLIER_DECODE:+"$ORVA_EARLIER_DECODE"}
echo
"$build/bin/orva-slow-reader-bench"
echo
"$build/bin/orva-decode-bench" "${ROUNDS:-5}"
echo
"$build/bin/orva-window-bench" "${ROUNDS:-3}"
echo
"$build/bin/orva-chart-bench" "${ROUNDS:-5}"
echo
"$build/bin/orva-frame-log-bench"
echo
"$build/bin/orva-live-load-bench"
echo
"$build/bin/orva-outbox-bench"
echo
"$build/bin/orva-fetch-bench"
echo
"$build/bin/orva-http-bench" "${ROUNDS:-3}"
echo
"$build/bin/orva-replay-bench"
