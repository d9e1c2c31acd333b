#!/bin/sh
# scripts/grafana-dashboard.py as an operator runs it: --help, the defaults
# from a checkout, --limits and --output, and mistakes said in a line.
#   grafana_dashboard_test.sh SOURCE ORVA_DECODE PYTHON3
set -eu
source=$1
decode=$2
python=$3
script="$source/scripts/grafana-dashboard.py"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
fail() { echo "FAILED: $*"; exit 1; }

"$python" "$script" --help >help.txt || fail "--help"
for option in --limits --output; do
  grep -q -- "$option FILE" help.txt || fail "--help does not name $option FILE"
done

# Without arguments: the example limits, into the current folder, the
# source tree untouched.
before=$(cksum <"$source/examples/grafana-dashboard.json")
"$python" "$script" --decode "$decode" 2>err.txt || fail "no arguments: $(cat err.txt)"
cmp -s grafana-dashboard.json "$source/examples/grafana-dashboard.json" || fail "the default is not the example"
[ "$before" = "$(cksum <"$source/examples/grafana-dashboard.json")" ] || fail "the example was overwritten"

# Other limits, another file: their thresholds are drawn.
printf 'bus voltage = 6.5, 6.9, 8.45, 8.75   # the station'"'"'s own\nNo Such Field = 1, 2, 3, 4\nbroken\n' >mine.ini
"$python" "$script" --decode "$decode" --limits mine.ini --output mine.json 2>err.txt || fail "--limits: $(cat err.txt)"
"$python" - mine.json <<'PY' || fail "the thresholds are not those of mine.ini"
import json, sys
panels = json.load(open(sys.argv[1]))["panels"]
steps = panels[0]["fieldConfig"]["defaults"]["thresholds"]["steps"]
assert [s["value"] for s in steps] == [None, 6.5, 6.9, 8.45, 8.75], steps
assert all("thresholds" not in p["fieldConfig"]["defaults"] for p in panels[1:] if p["type"] != "row"), \
    "limits of no field given"
PY

# The station health row: below the values, every panel under it from the
# Prometheus datasource the import asks for, naming the receiver's metrics.
"$python" - "$source/examples/grafana-dashboard.json" <<'PY' || fail "the station health row"
import json, re, sys
board = json.load(open(sys.argv[1]))
assert "DS_PROMETHEUS" in [i["name"] for i in board["__inputs"]], board["__inputs"]
panels = board["panels"]
rows = [n for n, p in enumerate(panels) if p["type"] == "row" and p["title"] == "Station health"]
assert len(rows) == 1, "one Station health row"
under = panels[rows[0] + 1:]
assert under and all(p["datasource"]["uid"] == "${DS_PROMETHEUS}" for p in under), "Prometheus panels under it"
assert all(p["gridPos"]["y"] > panels[rows[0]]["gridPos"]["y"] for p in under), "panels below the row"
assert all(p["datasource"]["type"] == "influxdb" for p in panels[:rows[0]]), "the values stay on InfluxDB"
metrics = {m for p in under for t in p["targets"] for m in re.findall(r"\b(orva_[a-z_]+)", t["expr"])}
assert {"orva_frames_received_total", "orva_last_frame_timestamp_seconds", "orva_connected",
        "orva_outbox_items", "orva_alarm_state"} <= metrics, metrics
ids = [p["id"] for p in panels]
assert len(ids) == len(set(ids)), "panel ids repeat"
PY
"$python" "$script" --decode "$decode" --limits mine.ini --output - >stdout.json || fail "--output -"
cmp -s stdout.json mine.json || fail "--output - differs from --output FILE"

# Mistakes: a line that says why, no traceback.
for args in "--limits missing.ini" "--output no/such/folder/x.json" "--decode ./nothing-here"; do
  # shellcheck disable=SC2086 # the words are the arguments
  if "$python" "$script" --decode "$decode" $args >out.txt 2>err.txt; then fail "$args succeeded"; fi
  grep -q Traceback err.txt && fail "$args: $(cat err.txt)"
  grep -q '^grafana-dashboard: ' err.txt || fail "$args said: $(cat err.txt)"
done
echo "grafana-dashboard.py: help, defaults, --limits, --output and mistakes as documented"
