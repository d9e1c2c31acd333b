#!/usr/bin/env python3
"""Makes examples/grafana-dashboard.json: a Grafana dashboard for the points
orva-decode --influx writes, a panel per group of values, with the limits of
examples/limits.ini as thresholds.

    grafana-dashboard.py ORVA_DECODE [--check]

The keys, captions and units come from `orva-decode --json-keys`, so a
panel can only name a field that exists. --check exits 1 when the file in
examples/ differs from what this makes (a test runs it).
"""
import json
import os
import re
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DASHBOARD = os.path.join(ROOT, "examples", "grafana-dashboard.json")
LIMITS = os.path.join(ROOT, "examples", "limits.ini")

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


def fields(decode):
    table = subprocess.run([decode, "--json-keys"], check=True, capture_output=True, text=True).stdout
    found = {}
    for match in re.finditer(r"^\| `([a-z0-9_]+)` \| \d+ ([^|]+?) \| ([^|]*?) \|", table, re.M):
        found[match.group(1)] = {"caption": match.group(2), "unit": match.group(3).strip()}
    return found


def limits(by_caption):
    """Caption -> (red low, yellow low, yellow high, red high), None where unset."""
    read = {}
    for line in open(LIMITS, encoding="utf-8"):
        line = line.split("#")[0].strip()
        if "=" not in line:
            continue
        caption, values = (part.strip() for part in line.split("=", 1))
        if caption in by_caption:
            read[by_caption[caption]] = [float(v) if v.strip() else None for v in values.split(",")]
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


def dashboard(decode):
    known = fields(decode)
    limit_of = limits({info["caption"]: key for key, info in known.items()})
    return {
        "__inputs": [{"name": "DS_INFLUXDB", "label": "InfluxDB", "description": "the database orva-decode --influx writes",
                      "type": "datasource", "pluginId": "influxdb", "pluginName": "InfluxDB"}],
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
        }]},
        "panels": [panel(n, title, keys, known, limit_of) for n, (title, keys) in enumerate(PANELS, 1)],
    }


def main():
    made = json.dumps(dashboard(sys.argv[1]), indent=2) + "\n"
    if "--check" in sys.argv[2:]:
        if open(DASHBOARD, encoding="utf-8").read() != made:
            sys.exit("grafana-dashboard: examples/grafana-dashboard.json is not what scripts/grafana-dashboard.py makes")
        print("grafana-dashboard: examples/grafana-dashboard.json is up to date")
        return
    with open(DASHBOARD, "w", encoding="utf-8") as out:
        out.write(made)


if __name__ == "__main__":
    main()
