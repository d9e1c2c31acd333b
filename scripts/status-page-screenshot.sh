#!/usr/bin/env bash
# Draws docs/status-page.png: orva-decode --connect --http receiving the
# bundled sample from a KISS server on 127.0.0.1 (scripts/lib/kiss_feed.py),
# with the example limits, its status page taken by headless Chromium once
# every beacon is in. Needs chromium and python3.
# Usage: status-page-screenshot.sh [OUT.png] [WIDTHxHEIGHT]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${ORVA_BUILD_DIR:-$root/build}"
out="${1:-$root/docs/status-page.png}"
size="${2:-1280x1100}"
ORVA_BUILD_TARGETS="orva-decode" "$root/scripts/setup.sh" >/dev/null
command -v chromium >/dev/null || { echo "chromium is not installed (Debian package chromium)" >&2; exit 1; }

tmp=$(mktemp -d)
feed_pid=
receiver_pid=
# Each ends by its own PID. A killed process's status is no failure of
# this script: under set -e it would end the cleanup before the folder goes.
stop() {
  [ -n "$1" ] || return 0
  kill "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
}
cleanup() {
  stop "$receiver_pid"
  stop "$feed_pid"
  rm -rf "$tmp"
}
trap cleanup EXIT

# The feed serves the sample once and keeps the connection open until killed.
python3 - "$root/scripts/lib" "$root/examples/2026-12-12_orva.kss" >"$tmp/feed-port" <<'PY' &
import sys, threading
sys.path.insert(0, sys.argv[1])
from kiss_feed import KissFeed
feed = KissFeed(open(sys.argv[2], "rb").read())
print(feed.port, flush=True)
threading.Event().wait()
PY
feed_pid=$!
for _ in $(seq 100); do [ -s "$tmp/feed-port" ] && break; sleep 0.1; done
"$build/bin/orva-decode" --connect "127.0.0.1:$(cat "$tmp/feed-port")" --log-dir "$tmp/logs" \
  --http 127.0.0.1:0 --limits "$root/examples/limits.ini" >/dev/null 2>"$tmp/err.txt" &
receiver_pid=$!
url=
for _ in $(seq 100); do
  url=$(grep -o 'http://127\.0\.0\.1:[0-9]*/' "$tmp/err.txt" | head -1 || true)
  [ -n "$url" ] && break
  sleep 0.1
done
[ -n "$url" ] || { cat "$tmp/err.txt" >&2; exit 1; }
frames=$("$build/bin/orva-decode" "$root/examples/2026-12-12_orva.kss" | sed -n 's/^records: *//p')
for _ in $(seq 100); do
  curl -s "${url}metrics" | grep -q "^orva_frames_received_total ${frames:-180}\$" && break
  sleep 0.1
done
chromium --headless --no-sandbox --disable-gpu --hide-scrollbars --user-data-dir="$tmp/profile" \
  --virtual-time-budget=5000 --window-size="${size/x/,}" --screenshot="$out" "$url" 2>/dev/null
echo "Written: $out"
