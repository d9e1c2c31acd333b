#!/usr/bin/env bash
# The window under a real window manager: Xvfb at 1024x600 and openbox with
# a 30 px panel margin at the bottom, so a work area of 1024x570. The
# window's frame, title bar included, must open inside the work area; a
# second start must bring back the size and place of the last run (closed
# with Ctrl+Q), also after the operator moved and resized the window.
#
# Usage: window-manager-placement.sh [path/to/orva-decoder]
# Exits 77 (skipped) when Xvfb, openbox, xdotool or xwininfo are missing.
set -euo pipefail

root="$(cd "$(dirname "$0")/../.." && pwd)"
program="${1:-$root/build/bin/orva-decoder}"
title="ORVA-KX Telemetry Decoder"
for tool in xdotool xwininfo xprop; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIPPED: $tool is not installed (apt-get install xvfb openbox xdotool x11-utils)"
    exit 77
  fi
done

# The display and the window manager come from with-window-manager.sh,
# which runs this script again inside them.
if [ -z "${ORVA_PLACEMENT_UNDER_WM:-}" ]; then
  ORVA_PLACEMENT_UNDER_WM=1 exec "$root/tests/e2e/with-window-manager.sh" bash "$0" "$program"
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"

# Waits until the window manager has framed the window and the window has
# settled in its frame (two looks a moment apart agree).
settle() {
  local before=""
  for _ in $(seq 50); do
    if xprop -id "$window" _NET_FRAME_EXTENTS 2>/dev/null | grep -q '= '; then
      measure
      [ "$before" = "$x $y $w $h" ] && return 0
      before="$x $y $w $h"
    fi
    sleep 0.2
  done
  echo "FAIL: the window manager did not frame the window"
  exit 1
}

start() {
  "$program" >>"$work/program.log" 2>&1 &
  program_pid=$!
  window="$(xdotool search --sync --onlyvisible --name "^$title\$" | head -n1)"
  settle
}

# "x y width height" of the client area, then of the frame, on the screen.
measure() {
  local info
  info="$(xwininfo -id "$window")"
  read -r left right top bottom <<<"$(xprop -id "$window" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')"
  x=$(awk '/Absolute upper-left X/ {print $4}' <<<"$info")
  y=$(awk '/Absolute upper-left Y/ {print $4}' <<<"$info")
  w=$(awk '/Width:/ {print $2}' <<<"$info")
  h=$(awk '/Height:/ {print $2}' <<<"$info")
  frame_x=$((x - left)) frame_y=$((y - top)) frame_w=$((w + left + right)) frame_h=$((h + top + bottom))
}

quit() {
  xdotool windowactivate --sync "$window" key --clearmodifiers ctrl+q
  for _ in $(seq 50); do kill -0 "$program_pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$program_pid" 2>/dev/null; then echo "FAIL: Ctrl+Q did not close the window"; exit 1; fi
}

failures=0
check() {  # check DESCRIPTION CONDITION...
  local what="$1"; shift
  if "$@"; then echo "ok:   $what"; else echo "FAIL: $what"; failures=$((failures + 1)); fi
}
inside_work_area() { [ "$frame_x" -ge 0 ] && [ "$frame_y" -ge 0 ] && [ $((frame_x + frame_w)) -le 1024 ] && [ $((frame_y + frame_h)) -le 570 ]; }
near() { local d=$(($1 - $2)); [ "${d#-}" -le "$3" ]; }

start
measure
echo "first start: client ${w}x${h} at $x,$y; frame ${frame_w}x${frame_h} at $frame_x,$frame_y"
check "the frame opens inside the work area 1024x570" inside_work_area
check "the window uses most of the work area" [ "$frame_w" -ge 900 ] && [ "$frame_h" -ge 500 ]
quit
check "Ctrl+Q kept the geometry" test -s "$XDG_CONFIG_HOME/orva-decoder/window.conf"

start
measure
echo "second start: client ${w}x${h} at $x,$y"
check "the frame is inside the work area again" inside_work_area
xdotool windowsize --sync "$window" 760 440
xdotool windowmove --sync "$window" 90 60
settle
moved=("$x" "$y" "$w" "$h")
echo "moved to: client ${w}x${h} at $x,$y"
quit

start
measure
echo "third start: client ${w}x${h} at $x,$y"
check "the size comes back within 10 px" near "$w" "${moved[2]}" 10 && near "$h" "${moved[3]}" 10
check "the place comes back within 30 px" near "$x" "${moved[0]}" 30 && near "$y" "${moved[1]}" 30
check "the frame is inside the work area" inside_work_area
quit

[ "$failures" -eq 0 ]
