#!/usr/bin/env python3
"""Makes a Grafana dashboard for the points orva-decode --influx writes: a
panel per group of values, with the limits of a limits.ini as thresholds;
and a "Station health" row from the metrics orva-decode --connect --http
serves to Prometheus (/metrics).

The keys, captions and units come from `orva-decode --json-keys`, so a
panel can only name a field that exists. Run from a checkout or from the
package (/usr/share/orva-decoder/), it finds the example limits.ini and
orva-decode by itself; --help says where.
"""
import argparse
import json
import os
import re
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
NAME = "grafana-dashboard"


def first_existing(paths):
    for path in paths:
        if os.path.exists(path):
            return os.path.normpath(path)
    return os.path.normpath(paths[0])


# Beside the script in a checkout (scripts/ and examples/), or as the
# package installs them (share/orva-decoder/ and share/doc/orva-decoder/examples/).
DEFAULT_LIMITS = first_existing([os.path.join(HERE, "..", "examples", "limits.ini"),
                                 os.path.join(HERE, "..", "doc", "orva-decoder", "examples", "limits.ini")])
SHIPPED_DASHBOARD = first_existing([os.path.join(HERE, "..", "examples", "grafana-dashboard.json"),
                                    os.path.join(HERE, "grafana-dashboard.json")])
DEFAULT_DECODE = first_existing([os.path.join(HERE, "..", "build", "bin", "orva-decode"),
                                 shutil.which("orva-decode") or "orva-decode"])

# The chart groups of the window, then the values an operator watches besides.
PANELS = [
    ("Bus and batteries", ["bus_voltage", "battery_1_voltage", "battery_2_voltage"]),
    ("Board temperatures", ["cdh_temperature", "eps_board_temp", "if_board_temp"]),
    ("Solar array voltages", ["solar_array_1_volt", "solar_array_2_volt"]),
    ("Solar array currents", ["solar_array_1_curr", "solar_array_2_curr"]),
    ("Wheel temperatures", ["wheel_1_temp", "wheel_2_temp", "wheel_3_temp"]),
    ("Sun vector", ["adcs_sun_vector_1", "adcs_sun_vector_2", "adcs_sun_vector_3"]),
    ("Wheel speeds", ["adcs_wh_speed_1", "adcs_wh_speed_2", "adcs_wh_speed_3"]),
    ("Body rates", ["adcs_body_fr_1", "adcs_body_fr_2", "adcs_body_fr_3"]),
    ("Supply rails", ["3_3v_voltage", "2_5v_voltage", "1_8v_voltage", "1_0v_voltage"]),
    ("Currents", ["eps_bus_current", "xact_current", "payload_current", "uhf_current", "sband_current"]),
]
UNITS = {"V": "volt", "mA": "mamp", "C": "celsius"}
PROMETHEUS = {"type": "prometheus", "uid": "${DS_PROMETHEUS}"}
INSTANCE = '{instance=~"$instance"}'
# The receiver's own health, from /metrics: (title, unit, [(expression, legend)]).
HEALTH_PANELS = [
    ("Frames per hour", "none", [
        ("increase(orva_frames_received_total%s[1h])" % INSTANCE, "received {{instance}}"),
        ("increase(orva_frames_not_logged_total%s[1h])" % INSTANCE, "not logged {{instance}}"),
    ]),
    ("Since the last frame", "s", [
        ("time() - orva_last_frame_timestamp_seconds%s" % INSTANCE, "{{instance}}"),
    ]),
    ("Connection to the KISS server", "none", [
        ("orva_connected%s" % INSTANCE, "connected {{instance}}"),
        ("increase(orva_reconnects_total%s[1h])" % INSTANCE, "reconnects per hour {{instance}}"),
    ]),
    ("Outboxes", "none", [
        ("orva_outbox_items%s" % INSTANCE, "waiting {{forwarder}} {{instance}}"),
        ("increase(orva_outbox_rejected_total%s[1h])" % INSTANCE, "refused per hour {{forwarder}} {{instance}}"),
    ]),
    ("Alarm states (0 normal, 1 yellow, 2 red)", "none", [
        ("orva_alarm_state%s" % INSTANCE, "{{field}} {{instance}}"),
    ]),
]


def fields(decode):
    try:
        table = subprocess.run([decode, "--json-keys"], check=True, capture_output=True, text=True).stdout
    except (OSError, subprocess.CalledProcessError) as failure:
        sys.exit("%s: %s --json-keys: %s (name orva-decode with --decode)" % (NAME, decode, failure))
    found = {}
    for match in re.finditer(r"^\| `([a-z0-9_]+)` \| \d+ ([^|]+?) \| ([^|]*?) \|", table, re.M):
        found[match.group(1)] = {"caption": match.group(2), "unit": match.group(3).strip()}
    return found


def number(text):
    return float(text) if text.strip() else None


def limits(path, by_caption):
    """Key -> (red low, yellow low, yellow high, red high), None where unset.
    Lines orva-decode would skip are skipped here too."""
    read = {}
    try:
        with open(path, encoding="utf-8", errors="replace") as lines:
            for line in lines:
                line = re.split(r"\s[#;]", " " + line)[0].strip()
                if "=" not in line:
                    continue
                caption, values = (part.strip() for part in line.split("=", 1))
                key = next((k for c, k in by_caption.items() if c.lower() == caption.lower()), None)
                places = values.split(",")
                if key is None or len(places) != 4:
                    continue
                try:
                    read[key] = [number(place) for place in places]
                except ValueError:
                    continue
    except OSError as failure:
        sys.exit("%s: %s: %s" % (NAME, path, failure.strerror))
    return read


def thresholds(limit):
    """Grafana's steps: red below red low, yellow to yellow low, green, yellow, red beyond red high."""
    red_low, yellow_low, yellow_high, red_high = limit
    steps = [{"color": "red" if red_low is not None else ("yellow" if yellow_low is not None else "green"),
              "value": None}]
    for value, colour in ((red_low, "yellow" if yellow_low is not None else "green"), (yellow_low, "green"),
                          (yellow_high, "yellow"), (red_high, "red")):
        if value is not None:
            steps.append({"color": colour, "value": value})
    return {"mode": "absolute", "steps": steps}


def panel(number, title, keys, known, limit_of):
    for key in keys:
        if key not in known:
            sys.exit("grafana-dashboard: %s is not a JSON Lines key of orva-decode" % key)
    unit = known[keys[0]]["unit"]
    defaults = {"unit": UNITS.get(unit, "none"), "custom": {"drawStyle": "line", "showPoints": "always",
                                                           "pointSize": 4, "spanNulls": 600000}}
    overrides = []
    limited = [key for key in keys if key in limit_of]
    if limited:
        defaults["custom"]["thresholdsStyle"] = {"mode": "line+area"}
        defaults["thresholds"] = thresholds(limit_of[limited[0]])
        for key in limited[1:]:
            if limit_of[key] != limit_of[limited[0]]:
                overrides.append({"matcher": {"id": "byName", "options": known[key]["caption"]},
                                  "properties": [{"id": "thresholds", "value": thresholds(limit_of[key])}]})
    targets = [{
        "refId": chr(ord("A") + i),
        "datasource": {"type": "influxdb", "uid": "${DS_INFLUXDB}"},
        "rawQuery": True,
        "resultFormat": "time_series",
        "alias": known[key]["caption"],
        "query": 'SELECT "%s" FROM "orva_kx" WHERE $timeFilter AND "station" =~ /^$station$/' % key,
    } for i, key in enumerate(keys)]
    return {
        "id": number,
        "type": "timeseries",
        "title": title + (" (%s)" % unit if unit else ""),
        "datasource": {"type": "influxdb", "uid": "${DS_INFLUXDB}"},
        "gridPos": {"h": 8, "w": 12, "x": 12 * ((number - 1) % 2), "y": 8 * ((number - 1) // 2)},
        "fieldConfig": {"defaults": defaults, "overrides": overrides},
        "options": {"legend": {"displayMode": "list", "placement": "bottom"}, "tooltip": {"mode": "multi"}},
        "targets": targets,
    }


def health_row(first_id, y):
    """The row of the receiver's health and its panels, below the values."""
    row = {"id": first_id, "type": "row", "title": "Station health", "collapsed": False,
           "gridPos": {"h": 1, "w": 24, "x": 0, "y": y}, "panels": []}
    panels = [row]
    for n, (title, unit, queries) in enumerate(HEALTH_PANELS):
        panels.append({
            "id": first_id + 1 + n,
            "type": "timeseries",
            "title": title,
            "datasource": PROMETHEUS,
            "gridPos": {"h": 8, "w": 12, "x": 12 * (n % 2), "y": y + 1 + 8 * (n // 2)},
            "fieldConfig": {"defaults": {"unit": unit, "custom": {"drawStyle": "line", "spanNulls": False}},
                            "overrides": []},
            "options": {"legend": {"displayMode": "list", "placement": "bottom"}, "tooltip": {"mode": "multi"}},
            "targets": [{"refId": chr(ord("A") + i), "datasource": PROMETHEUS, "expr": expr, "legendFormat": legend}
                        for i, (expr, legend) in enumerate(queries)],
        })
    return panels


def dashboard(decode, limits_path):
    known = fields(decode)
    limit_of = limits(limits_path, {info["caption"]: key for key, info in known.items()})
    return {
        "__inputs": [{"name": "DS_INFLUXDB", "label": "InfluxDB", "description": "the database orva-decode --influx writes",
                      "type": "datasource", "pluginId": "influxdb", "pluginName": "InfluxDB"},
                     {"name": "DS_PROMETHEUS", "label": "Prometheus",
                      "description": "the Prometheus that scrapes orva-decode --http's /metrics",
                      "type": "datasource", "pluginId": "prometheus", "pluginName": "Prometheus"}],
        "title": "ORVA-KX telemetry",
        "uid": "orva-kx-telemetry",
        "tags": ["orva-kx", "satellite"],
        "timezone": "utc",
        "schemaVersion": 36,
        "time": {"from": "now-24h", "to": "now"},
        "templating": {"list": [{
            "name": "station", "label": "Station", "type": "query",
            "datasource": {"type": "influxdb", "uid": "${DS_INFLUXDB}"},
            "query": 'SHOW TAG VALUES FROM "orva_kx" WITH KEY = "station"',
            "includeAll": True, "multi": True, "allValue": ".*",
            "current": {"text": "All", "value": "$__all"}, "refresh": 2,
        }, {
            "name": "instance", "label": "Receiver", "type": "query", "datasource": PROMETHEUS,
            "query": {"query": "label_values(orva_build_info, instance)", "refId": "instance"},
            "includeAll": True, "multi": True, "allValue": ".*",
            "current": {"text": "All", "value": "$__all"}, "refresh": 2,
        }]},
        "panels": [panel(n, title, keys, known, limit_of) for n, (title, keys) in enumerate(PANELS, 1)]
        + health_row(len(PANELS) + 1, 8 * ((len(PANELS) + 1) // 2)),
    }


def main():
    parser = argparse.ArgumentParser(
        prog=NAME, description="Writes a Grafana dashboard for the points orva-decode --influx sends, with the "
        "limits of a limits.ini as thresholds. In Grafana: Dashboards, New, Import.")
    parser.add_argument("--limits", metavar="FILE", default=DEFAULT_LIMITS,
                        help="the limits to draw (default: the example, %(default)s)")
    parser.add_argument("--output", metavar="FILE",
                        help="where the dashboard goes, - for standard output (default: grafana-dashboard.json "
                        "in the current folder)")
    parser.add_argument("--decode", metavar="PROGRAM", default=DEFAULT_DECODE,
                        help="orva-decode, for its keys (default: %(default)s)")
    parser.add_argument("--check", action="store_true",
                        help="write nothing: exit 1 when the --output file (default: the shipped dashboard, "
                        + SHIPPED_DASHBOARD + ") differs from what would be written")
    parser.add_argument("program", nargs="?", help=argparse.SUPPRESS)  # orva-decode, as --decode once took it
    arguments = parser.parse_args()
    decode = arguments.program or arguments.decode

    made = json.dumps(dashboard(decode, arguments.limits), indent=2) + "\n"
    if arguments.check:
        output = arguments.output or SHIPPED_DASHBOARD
        try:
            with open(output, encoding="utf-8") as shipped:
                same = shipped.read() == made
        except OSError as failure:
            sys.exit("%s: %s: %s" % (NAME, output, failure.strerror))
        if not same:
            sys.exit("%s: %s is not what %s makes of %s" % (NAME, output, NAME, arguments.limits))
        print("%s: %s is up to date" % (NAME, output))
        return
    output = arguments.output or "grafana-dashboard.json"
    if output == "-":
        sys.stdout.write(made)
        return
    try:
        with open(output, "w", encoding="utf-8") as out:
            out.write(made)
    except OSError as failure:
        sys.exit("%s: %s: %s" % (NAME, output, failure.strerror))
    print("%s: wrote %s (limits from %s)" % (NAME, output, arguments.limits), file=sys.stderr)


if __name__ == "__main__":
    main()
