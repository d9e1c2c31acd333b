#!/usr/bin/env bash
# End to end against a real InfluxDB server. The server runs from Debian's
# influxdb package with a configuration of its own, in a temporary folder,
# listening on 127.0.0.1 only. orva-decode back-fills the bundled sample;
# every point read back equals the JSON Lines export, sending twice changes
# nothing, and a server that is stopped in the middle of a run and started
# again gets every point all the same. Then orva-decode --connect receives
# the sample from a KISS server and sends each record through its outbox
# while the server is stopped and started again: every point arrives, equal
# to the JSON Lines export of the receiver's own day's log.
#
# Installs influxdb when missing, with a policy that keeps the package from
# starting its system service. When it cannot be installed it says so and
# skips (exit 0).
set -euo pipefail

root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${ORVA_BUILD_DIR:-$root/build}"

. "$root/scripts/lib/packages.sh"
if ! command -v influxd >/dev/null; then
  policy=/usr/sbin/policy-rc.d
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  made_policy=0
  if [ ! -e "$policy" ]; then
    printf '#!/bin/sh\nexit 101\n' | $sudo tee "$policy" >/dev/null && $sudo chmod +x "$policy" && made_policy=1
  fi
  ensure_packages influxdb >/dev/null 2>&1 || true
  ((made_policy)) && $sudo rm -f "$policy"
fi
if ! command -v influxd >/dev/null; then
  echo "InfluxDB could not be installed here: end-to-end run skipped."
  exit 0
fi
ORVA_BUILD_TARGETS="orva-decode" "$root/scripts/setup.sh" >/dev/null

work="$(mktemp -d)"
server=""
stop_server() {
  if [ -n "$server" ]; then kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; server=""; fi
}
trap 'stop_server; rm -rf "$work"' EXIT

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
http_port="$(free_port)"
rpc_port="$(free_port)"
cat > "$work/influxdb.conf" <<CONF
reporting-disabled = true
bind-address = "127.0.0.1:$rpc_port"
[meta]
  dir = "$work/meta"
[data]
  dir = "$work/data"
  wal-dir = "$work/wal"
  query-log-enabled = false
[monitor]
  store-enabled = false
[http]
  bind-address = "127.0.0.1:$http_port"
  log-enabled = false
[ifql]
  enabled = false
[logging]
  level = "error"
CONF
base="http://127.0.0.1:$http_port"

start_server() {
  influxd -config "$work/influxdb.conf" >>"$work/influxd.log" 2>&1 &
  server=$!
  for _ in $(seq 100); do
    python3 -c "import urllib.request,sys; urllib.request.urlopen(sys.argv[1])" "$base/ping" 2>/dev/null && return 0
    sleep 0.1
  done
  echo "influxd did not start:"; cat "$work/influxd.log"; exit 1
}
query() {
  python3 - "$base" "$1" <<'PY'
import json, sys, urllib.parse, urllib.request
data = urllib.parse.urlencode({"q": sys.argv[2], "db": "orva", "epoch": "ns"}).encode()
print(json.dumps(json.load(urllib.request.urlopen(sys.argv[1] + "/query", data))))
PY
}

start_server
query "CREATE DATABASE orva" >/dev/null
sample="$root/examples/2026-12-12_orva.kss"
# With the callsign the points carry: our own log's beacons were heard by it.
"$build/bin/orva-decode" "$sample" --callsign TE5T --jsonl "$work/sample.jsonl"
write="$base/write?db=orva"

check() {  # every point equals its JSON Lines record, and there are no more
  query "SELECT * FROM orva_kx" > "$work/points.json"
  python3 - "$work/points.json" "$work/sample.jsonl" <<'PY'
import datetime, json, sys
result = json.load(open(sys.argv[1]))["results"][0]
series = result["series"][0]
columns = series["columns"]
points = [dict(zip(columns, row)) for row in series["values"]]
# Every record is a point of its own: its millisecond in nanoseconds, plus
# its place among the records one after another within that millisecond.
timed = []
last, place = None, 0
for line in open(sys.argv[2]):
    record = json.loads(line)
    when = datetime.datetime.strptime(record["time"], "%Y-%m-%dT%H:%M:%S.%fZ").replace(tzinfo=datetime.timezone.utc)
    ms = round(when.timestamp() * 1000)
    place = place + 1 if ms == last else 0
    last = ms
    timed.append((ms * 1000000 + place, record))
timed.sort(key=lambda pair: pair[0])
if len(points) != len(timed):
    sys.exit("%d points in InfluxDB for %d records" % (len(points), len(timed)))
for point, (time, record) in zip(points, timed):
    if point["time"] != time:
        sys.exit("record %d: time %s, point %s" % (record["record"], record["time"], point["time"]))
    if point["station"] != "TE5T":
        sys.exit("record %d: station %r" % (record["record"], point["station"]))
    # The stations that heard it are counted in InfluxDB, named in JSON Lines.
    if point.get("stations") != (len(record["heard_by"]) or None):
        sys.exit("record %d: stations %r, heard_by %r" % (record["record"], point.get("stations"), record["heard_by"]))
    for key, value in record.items():
        if key in ("time", "record", "heard_by"):
            continue
        if point.get(key) != value:
            sys.exit("record %d, %s: InfluxDB %r, JSON Lines %r" % (record["record"], key, point.get(key), value))
print("InfluxDB holds %d points equal to the JSON Lines export" % len(points))
PY
}

echo "== back-fill"
"$build/bin/orva-decode" --influx "$write" --callsign TE5T "$sample"
check
echo "== every query of the Grafana dashboard in examples/ finds the points"
python3 - "$base" "$root/examples/grafana-dashboard.json" <<'PY'
import json, sys, urllib.parse, urllib.request
dashboard = json.load(open(sys.argv[2]))
# The station health row asks Prometheus (the receiver's /metrics), not InfluxDB.
panels = [p for p in dashboard["panels"] if (p.get("datasource") or {}).get("type") == "influxdb"]
if not panels:
    sys.exit("the dashboard has no InfluxDB panel")
for panel in panels:
    for target in panel["targets"]:
        q = target["query"].replace("$timeFilter", "time >= '2026-12-12T00:00:00Z' AND time < '2026-12-13T00:00:00Z'")
        q = q.replace("$station", "TE5T")
        data = urllib.parse.urlencode({"q": q, "db": "orva"}).encode()
        result = json.load(urllib.request.urlopen(sys.argv[1] + "/query", data))["results"][0]
        rows = result.get("series", [{}])[0].get("values", [])
        if len(rows) != 180:
            sys.exit("%s / %s: %d points" % (panel["title"], target["alias"], len(rows)))
print("the dashboard's %d InfluxDB panels find 180 points each" % len(panels))
PY
echo "== the same again changes nothing"
"$build/bin/orva-decode" --influx "$write" --callsign TE5T "$sample"
check

echo "== the server stopped in the middle: the run waits and sends everything once it is back"
query "DROP SERIES FROM orva_kx" >/dev/null
stop_server
"$build/bin/orva-decode" --influx "$write" --callsign TE5T "$sample" 2> "$work/waits.txt" &
run=$!
sleep 2
start_server
wait "$run"
grep -q "trying again" "$work/waits.txt" || { echo "the run never had to wait:"; cat "$work/waits.txt"; exit 1; }
check

echo "== live: frames from a KISS server through the outbox, InfluxDB stopped in the middle"
query "DROP SERIES FROM orva_kx" >/dev/null
mkdir -p "$work/live"
python3 - "$sample" "$work" <<'PY' &
import os, socket, sys, time
frames = [f for f in open(sys.argv[1], "rb").read().split(b"\xc0") if f[:1] == b"\x00"]
work = sys.argv[2]
server = socket.socket()
server.bind(("127.0.0.1", 0))
server.listen(1)
open(os.path.join(work, "kiss-port.tmp"), "w").write(str(server.getsockname()[1]))
os.rename(os.path.join(work, "kiss-port.tmp"), os.path.join(work, "kiss-port"))
peer, _ = server.accept()
half = len(frames) // 2
for number, frame in enumerate(frames):
    if number == half:
        open(os.path.join(work, "half-sent"), "w").close()
        while not os.path.exists(os.path.join(work, "go-on")):
            time.sleep(0.05)
    peer.sendall(b"\xc0" + frame + b"\xc0")
    time.sleep(0.02)
open(os.path.join(work, "all-sent"), "w").close()
time.sleep(120)
PY
kiss=$!
wait_for() { for _ in $(seq 600); do [ -e "$1" ] && return 0; sleep 0.05; done; echo "waited in vain for $1"; exit 1; }
wait_for "$work/kiss-port"
"$build/bin/orva-decode" --connect "127.0.0.1:$(cat "$work/kiss-port")" \
  --log-dir "$work/live" --influx "$write" --callsign TE5T > "$work/live.out" 2> "$work/live.err" &
receiver=$!
wait_for "$work/half-sent"
stop_server
touch "$work/go-on"
wait_for "$work/all-sent"
sleep 1
start_server
points() { query "SELECT count(bus_voltage) FROM orva_kx" | python3 -c 'import json,sys; r=json.load(sys.stdin)["results"][0]; print(r["series"][0]["values"][0][1] if "series" in r else 0)'; }
for _ in $(seq 200); do [ "$(points)" -eq 180 ] && break; sleep 0.1; done
kill -TERM "$receiver"; wait "$receiver" || { echo "the receiver failed:"; cat "$work/live.err"; exit 1; }
kill "$kiss" 2>/dev/null || true
grep -q "influx: " "$work/live.err" || { echo "the receiver never had to wait for InfluxDB:"; cat "$work/live.err"; exit 1; }
"$build/bin/orva-decode" "$work"/live/*_orva.kss --callsign TE5T --jsonl "$work/sample.jsonl"
check

# A server that stays away for the whole patience (5 minutes) is
# InfluxBackfill.AServerThatStaysAwayFailsTheRunSayingHowManyWereNotAccepted,
# with short waits.
echo "InfluxDB end to end: every point arrived"
