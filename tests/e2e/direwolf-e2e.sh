#!/usr/bin/env bash
# End to end against a real Dire Wolf modem. Dire Wolf's packet generator
# turns our beacons (FEND and FESC bytes included) into 9600 bd audio; the
# modem demodulates that audio and serves the frames as KISS over TCP; the
# window's own client, then orva-decode --connect, must decode every frame
# in order and write it to the day's log. The modem runs in a network
# namespace of its own, where 127.0.0.1 is the only address it can serve on.
#
# Needs only the direwolf package (installed when missing). Exit status 0
# when every frame arrived twice over; when Dire Wolf cannot be installed
# or no namespace can be made, it says so and skips (also 0).
set -euo pipefail

root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${ORVA_BUILD_DIR:-$root/build}"
frames="${FRAMES:-100}"
port="${PORT:-8011}"
limit=90  # seconds for each receiver

. "$root/scripts/lib/packages.sh"
if ! ensure_packages direwolf iproute2 util-linux >/dev/null 2>&1 || ! command -v gen_packets >/dev/null; then
  echo "Dire Wolf could not be installed here: end-to-end run skipped."
  exit 0
fi
if [ "$(id -u)" -eq 0 ]; then isolate=(unshare --net); else isolate=(unshare --map-root-user --net); fi
if ! "${isolate[@]}" true 2>/dev/null; then
  echo "No network namespace can be made here: end-to-end run skipped."
  exit 0
fi
ORVA_BUILD_TARGETS="orva-decode orva-direwolf-check orva-modem-frames" "$root/scripts/setup.sh" >/dev/null

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The frames, and their audio: 16-bit mono PCM at 96 kHz, one beacon after
# another (each WAV without its 44-byte header), then a second of silence
# so the demodulator lets go of the last frame.
"$build/bin/orva-modem-frames" "$frames" "$work"
for text in "$work"/text/*.txt; do
  gen_packets -B 9600 -r 96000 -o "${text%.txt}.wav" "$text" >/dev/null 2>&1
  tail -c +45 "${text%.txt}.wav" >> "$work/audio.pcm"
done
head -c 192000 /dev/zero >> "$work/audio.pcm"

cat > "$work/rx.conf" <<CONF
ADEVICE stdin null
ARATE 96000
ACHANNELS 1
CHANNEL 0
MODEM 9600
FIX_BITS 0
AGWPORT 0
KISSPORT $port
CONF

export work port frames limit build
"${isolate[@]}" bash -s <<'INSIDE'
set -euo pipefail
ip link set lo up

# The modem reads its audio from a pipe that we hold open, so that it keeps
# running between the two feeds.
mkfifo "$work/audio.fifo"
timeout -s TERM -k 5 300 direwolf -t 0 -c "$work/rx.conf" < "$work/audio.fifo" > "$work/direwolf.log" 2>&1 &
modem=$!
exec 3> "$work/audio.fifo"
cleanup() { exec 3>&-; kill "$modem" 2>/dev/null || true; wait "$modem" 2>/dev/null || true; }
trap cleanup EXIT

waitfor() {  # waitfor SECONDS COMMAND...: until the command succeeds
  local deadline=$((SECONDS + $1)); shift
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.1
  done
}
listening() { ss -Hltn "sport = :$port" | grep -q .; }
clients() { [ "$(ss -Htn state established "sport = :$port" | wc -l)" -ge 1 ]; }
if ! waitfor 20 listening; then echo "Dire Wolf did not open its KISS port:"; tail -n 20 "$work/direwolf.log"; exit 1; fi

status=0
echo "== The window's client"
mkdir -p "$work/window"
"$build/bin/orva-direwolf-check" "$port" "$work/frames.bin" "$work/window" "$limit" &
check=$!
waitfor 20 clients
cat "$work/audio.pcm" >&3
wait "$check" || status=1

echo "== orva-decode --connect"
mkdir -p "$work/headless"
"$build/bin/orva-decode" --connect "127.0.0.1:$port" --log-dir "$work/headless" > "$work/headless.txt" 2> "$work/headless.err" &
receiver=$!
waitfor 20 clients
cat "$work/audio.pcm" >&3
printed() { [ "$(wc -l < "$work/headless.txt")" -ge "$frames" ]; }
waitfor "$limit" printed || true
kill -TERM "$receiver"
wait "$receiver" || { echo "orva-decode --connect did not end cleanly:"; cat "$work/headless.err"; status=1; }
echo "printed $(wc -l < "$work/headless.txt") lines"
"$build/bin/orva-direwolf-check" --log "$work/frames.bin" "$work/headless" || status=1

[ "$status" -eq 0 ] || tail -n 20 "$work/direwolf.log"
exit "$status"
INSIDE
