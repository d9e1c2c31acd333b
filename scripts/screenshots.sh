#!/usr/bin/env bash
# Draws the README's pictures of the window into docs/, offscreen (no
# display needed): the bundled sample with a single chart, with a group, and
# along UTC time with the example limits; then on a small screen (a work
# area of 1024x570 less a 25 px title bar), with a dark palette, and with a
# 14 pt font (the picture program's --dark and --font-size options stand in
# for the desktop's settings); and the Passes tab, and an X-Y chart. Then the
# fetch dialog over the window after a fetch from a stand-in on 127.0.0.1,
# and the receiver's status page, wide and on a phone
# (scripts/status-page-screenshot.sh, which needs chromium).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${ORVA_BUILD_DIR:-$root/build}"
ORVA_BUILD_TARGETS="orva-window-picture orva-fetch-dialog-picture" "$root/scripts/setup.sh" >/dev/null
mkdir -p "$root/docs"
"$build/bin/orva-window-picture" "$root/docs/window.png" 11 --size 1366x713 --record 42
"$build/bin/orva-window-picture" "$root/docs/window-group.png" 16 group --size 1366x713 --record 42
"$build/bin/orva-window-picture" "$root/docs/window-time.png" 16 group --size 1366x713 --time --line --record 1 \
  --limits "$root/examples/limits.ini"
"$build/bin/orva-window-picture" "$root/docs/window-1024x600.png" 11 --size 1024x545 --record 42
"$build/bin/orva-window-picture" "$root/docs/window-dark.png" 16 group --size 1366x713 --record 42 \
  --limits "$root/examples/limits.ini" --dark
"$build/bin/orva-window-picture" "$root/docs/window-14pt.png" 11 --size 1366x713 --record 42 --font-size 14
"$build/bin/orva-window-picture" "$root/docs/window-passes.png" 16 --size 1366x713 --record 1 \
  --limits "$root/examples/limits.ini" --passes
"$build/bin/orva-window-picture" "$root/docs/window-xy.png" 16 --size 1366x713 \
  --limits "$root/examples/limits.ini" --xy 18 --pass 1
"$build/bin/orva-fetch-dialog-picture" "$root/docs/fetch-dialog.png" --size 1024x545
echo "Written: docs/window.png docs/window-group.png docs/window-time.png docs/window-1024x600.png" \
  "docs/window-dark.png docs/window-14pt.png docs/window-passes.png docs/window-xy.png docs/fetch-dialog.png"
"$root/scripts/status-page-screenshot.sh" "$root/docs/status-page.png"
"$root/scripts/status-page-screenshot.sh" "$root/docs/status-page-phone.png" 390x844
