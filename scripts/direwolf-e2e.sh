#!/usr/bin/env bash
# End to end against a real Dire Wolf modem: it demodulates our beacons from
# audio and serves them as KISS on 127.0.0.1; the window's own client must
# decode every one, in order, and log it to the day's KISS file.
# Uses the team's Dire Wolf recipe (serve-frames.sh); point DIREWOLF_RECIPE
# at its folder when it is not next to this checkout.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${ORVA_BUILD_DIR:-$root/build}"
recipe="${DIREWOLF_RECIPE:-$root/../shared/tools/direwolf}"
frames="${FRAMES:-100}"
port="${PORT:-8011}"

if [ ! -x "$recipe/serve-frames.sh" ]; then
  echo "The Dire Wolf recipe was not found at $recipe; set DIREWOLF_RECIPE." >&2
  exit 2
fi

. "$root/scripts/lib/packages.sh"
ensure_packages direwolf gcc libc6-dev python3 iproute2 procps coreutils
"$root/scripts/setup.sh" > /dev/null

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# The address N0CALL>CQ is one Dire Wolf's packet generator can express,
# so the fast path (no transmitting modem) carries the frames.
"$build/bin/orva-sample-gen" --frames "$frames" --raw "$work/frames.bin" --header 86a240404040e09c6086829898e103f0

"$recipe/serve-frames.sh" -f "$work/frames.bin" -b 9600 -t 110 -x "$port" 2> "$work/serve.log" &
server=$!
status=0
"$build/bin/orva-direwolf-check" "$port" "$work/frames.bin" "$work" 100 || status=$?
wait "$server" || true
[ "$status" -eq 0 ] || tail -n 20 "$work/serve.log" >&2
exit "$status"
