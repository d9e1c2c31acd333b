#!/usr/bin/env bash
# Draws the README's pictures of the window into docs/, offscreen (no
# display needed): the bundled sample with a single chart, with a group, and
# along UTC time with the example limits.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${ORVA_BUILD_DIR:-$root/build}"
ORVA_BUILD_TARGETS="orva-window-picture" "$root/scripts/setup.sh" >/dev/null
mkdir -p "$root/docs"
"$build/bin/orva-window-picture" "$root/docs/window.png" 11 --record 42
"$build/bin/orva-window-picture" "$root/docs/window-group.png" 16 group --record 42
"$build/bin/orva-window-picture" "$root/docs/window-time.png" 16 group --time --line --record 1 \
  --limits "$root/examples/limits.ini"
echo "Written: docs/window.png docs/window-group.png docs/window-time.png"
