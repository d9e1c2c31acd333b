#!/usr/bin/env bash
# Sets up, builds and starts the decoder window with the bundled sample.
# Without a display it says so and decodes the sample on the command line.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${ORVA_BUILD_DIR:-$root/build}"
sample="$root/examples/2026-12-12_orva.kss"

# Only the two programs: the tests and benchmarks wait for scripts/test.sh.
ORVA_BUILD_TARGETS="orva-decoder orva-decode" "$root/scripts/setup.sh"

if [ -x "$build/bin/orva-decoder" ] && { [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; }; then
  exec "$build/bin/orva-decoder" "$@" "$sample"
fi

echo "No display found: decoding the bundled sample with orva-decode instead."
echo
"$build/bin/orva-decode" "$sample"
out="$(mktemp -d)"
"$build/bin/orva-decode" "$sample" --csv "$out/sample.csv" --tlm "$out/sample.tlm"
echo
echo "First record, as the window's report shows it ($out/sample.tlm):"
head -n 20 "$out/sample.tlm"
echo "All records as CSV: $out/sample.csv"
