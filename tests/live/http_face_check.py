#!/usr/bin/env python3
"""orva-decode --connect ... --http checked from outside, as Prometheus, a
browser and an attacker see it.

Usage: http_face_check.py MODE ORVA_DECODE SAMPLE_LOG LIMITS SCRIPTS_LIB
  metrics  /metrics read by prometheus_client's own parser: frames, the last
           frame's time and every field value equal what the receiver's day
           log holds (decoded by orva-decode --jsonl)
  page     the status page in headless Chromium shows the 64 captions and,
           once its script ran, the latest values as /status.json gives them
  secrets  with --sids and --influx URLs carrying user:password and a token
           in the environment, no answer names any of them
Exit status 77 (skipped) when prometheus_client or chromium is missing.
"""

import glob
import html.parser
import json
import os
import re
import subprocess
import sys
import tempfile
import time
import urllib.error
import urllib.request

mode, decode, sample, limits, lib = sys.argv[1:6]
sys.path.insert(0, lib)
from kiss_feed import KissFeed  # noqa: E402

SECRETS = ("hunter2pass", "s3cr3t-t0ken", "sidsuser", "influxuser")


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def get(url):
    with urllib.request.urlopen(url, timeout=10) as answer:
        return answer.status, dict(answer.headers), answer.read().decode()


class Receiver:
    """orva-decode --connect to a feed of the sample log, --http on a free port."""

    def __init__(self, folder, extra=(), env=None):
        with open(sample, "rb") as f:
            self.feed = KissFeed(f.read())
        self.folder = folder
        self.err = open(os.path.join(folder, "err.txt"), "w+")
        self.process = subprocess.Popen(
            [decode, "--connect", "127.0.0.1:%d" % self.feed.port, "--log-dir", os.path.join(folder, "logs"),
             "--http", "127.0.0.1:0", "--limits", limits, *extra],
            stdout=subprocess.DEVNULL, stderr=self.err, env=env)
        self.base = None
        for _ in range(400):  # the line comes before the first frame is taken
            found = re.search(r"status page on (http://127\.0\.0\.1:\d+/)", self.stderr())
            if found:
                self.base = found.group(1)
                break
            if self.process.poll() is not None:
                fail("orva-decode ended: " + self.stderr())
            time.sleep(0.05)
        if not self.base:
            fail("no status page line: " + self.stderr())

    def stderr(self):
        self.err.flush()
        with open(self.err.name) as f:
            return f.read()

    def wait_for_frames(self, count):
        for _ in range(600):
            status = json.loads(get(self.base + "status.json")[2])
            if status["frames_received"] >= count:
                return status
            time.sleep(0.05)
        fail("the receiver did not take %d frames: %s" % (count, self.stderr()))

    def stop(self):
        self.process.terminate()
        self.process.wait(timeout=30)
        self.feed.close()

    def day_log_records(self):
        logs = sorted(glob.glob(os.path.join(self.folder, "logs", "*_orva.kss")))
        if not logs:
            fail("no day log")
        out = os.path.join(self.folder, "log.jsonl")
        subprocess.run([decode, "--jsonl", out, *logs], check=True, stdout=subprocess.DEVNULL)
        with open(out) as f:
            return [json.loads(line) for line in f]


def beacons_in_sample():
    with tempfile.TemporaryDirectory() as folder:
        out = os.path.join(folder, "sample.jsonl")
        subprocess.run([decode, "--jsonl", out, sample], check=True, stdout=subprocess.DEVNULL)
        with open(out) as f:
            return sum(1 for _ in f)


def check_metrics(receiver):
    try:
        from prometheus_client.parser import text_string_to_metric_families
    except ImportError:
        print("python3-prometheus-client is not installed: skipped")
        sys.exit(77)
    expected = beacons_in_sample()
    receiver.wait_for_frames(expected)
    status, headers, text = get(receiver.base + "metrics")
    if headers.get("Content-Type", "").split(";")[:2] != ["text/plain", " version=0.0.4"]:
        fail("Content-Type " + headers.get("Content-Type", ""))
    families = {family.name: family for family in text_string_to_metric_families(text)}
    records = receiver.day_log_records()
    last = records[-1]

    def one(name, labels=None):
        samples = [s for s in families[name].samples if labels is None or s.labels == labels]
        if len(samples) != 1:
            fail("%s %s: %d samples" % (name, labels, len(samples)))
        return samples[0].value

    # prometheus_client names counters without their _total.
    if one("orva_frames_received") != len(records) or len(records) != expected:
        fail("frames received %s, in the day log %d, sent %d" % (one("orva_frames_received"), len(records), expected))
    if one("orva_frames_logged") != len(records) or one("orva_frames_not_logged") != 0:
        fail("frames logged %s / not logged %s" % (one("orva_frames_logged"), one("orva_frames_not_logged")))
    if one("orva_connected") != 1 or one("orva_reconnects") != 0:
        fail("connected / reconnects")
    stamp = one("orva_last_frame_timestamp_seconds")
    iso = time.strftime("%Y-%m-%dT%H:%M:%S", time.gmtime(int(stamp))) + ".%03dZ" % round((stamp % 1) * 1000)
    if iso != last["time"]:
        fail("last frame %s, the day log's last %s" % (iso, last["time"]))
    keys = [k for k in last if k not in ("time", "record", "heard_by") and not k.endswith("_text")]
    if len(keys) != 64:
        fail("%d field keys in JSON Lines" % len(keys))
    for key in keys:
        value = one("orva_field_value", {"field": key})
        wanted = last[key]
        if wanted is None:
            if value == value:
                fail("%s: %s where JSON Lines has null" % (key, value))
        elif value != wanted:
            fail("%s: %s where JSON Lines has %s" % (key, value, wanted))
    with open(limits) as f:
        limited = sum(1 for line in f if "=" in line and not line.lstrip().startswith("#"))
    states = families["orva_alarm_state"].samples
    if len(states) != limited or any(s.value not in (0, 1, 2) for s in states):
        fail("alarm states %s for %d limits" % ([(s.labels, s.value) for s in states], limited))
    # Every metric the dashboard's station health row asks for is served.
    with open(os.path.join(os.path.dirname(limits), "grafana-dashboard.json")) as f:
        asked = {m for p in json.load(f)["panels"] for t in p.get("targets", []) if "expr" in t
                 for m in re.findall(r"\b(orva_[a-z_]+)", t["expr"])}
    served = {line.split()[2] for line in text.splitlines() if line.startswith("# TYPE ")}
    if not asked or not asked <= served:
        fail("the dashboard asks for %s, not served" % sorted(asked - served))
    build = families["orva_build_info"].samples
    if len(build) != 1 or build[0].value != 1 or not build[0].labels.get("version"):
        fail("build info %s" % build)
    print("metrics: %d frames, %d fields, %d alarm states as in the day log" % (len(records), len(keys), len(states)))


class Dom(html.parser.HTMLParser):
    """The text of each field row's caption and value, by its key."""

    def __init__(self):
        super().__init__()
        self.rows, self.key, self.part, self.updates = {}, None, None, None

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if tag == "body":
            self.updates = attrs.get("data-updates")
        if "data-key" in attrs:
            self.key = attrs["data-key"]
            self.rows[self.key] = {"caption": "", "value": "", "unit": ""}
        elif self.key and attrs.get("class") in ("caption", "value", "unit"):
            self.part = attrs["class"]

    def handle_endtag(self, tag):
        if tag == "span":
            self.part = None
        if tag == "div":
            self.key = None

    def handle_data(self, data):
        if self.key and self.part:
            self.rows[self.key][self.part] += data


def check_page(receiver):
    chromium = next((c for c in ("chromium", "chromium-browser") if subprocess.run(
        ["sh", "-c", "command -v " + c], stdout=subprocess.DEVNULL).returncode == 0), None)
    if not chromium:
        print("chromium is not installed: skipped")
        sys.exit(77)
    receiver.wait_for_frames(beacons_in_sample())
    status = json.loads(get(receiver.base + "status.json")[2])
    dom_text = subprocess.run(
        [chromium, "--headless", "--no-sandbox", "--disable-gpu", "--virtual-time-budget=8000",
         "--user-data-dir=" + os.path.join(receiver.folder, "profile"), "--dump-dom", receiver.base],
        check=True, capture_output=True, text=True, timeout=120).stdout
    dom = Dom()
    dom.feed(dom_text)
    if not dom.updates:
        fail("the page's script never showed /status.json")
    keys_table = subprocess.run([decode, "--json-keys"], check=True, capture_output=True, text=True).stdout
    captions = dict(re.findall(r"^\| `([a-z0-9_]+)` \| \d+ ([^|]+?) \|", keys_table, re.M))
    if len(captions) != 64 or sorted(captions) != sorted(dom.rows):
        fail("rows %d for %d fields" % (len(dom.rows), len(captions)))
    for key, caption in captions.items():
        row = dom.rows[key]
        if row["caption"] != caption:
            fail("%s: caption %r, not %r" % (key, row["caption"], caption))
        shown = status["display"][key]
        if shown is not None and row["value"] != shown:
            fail("%s: shows %r, status.json %r" % (key, row["value"], shown))
    print("page: 64 captions, values as /status.json after %s update(s)" % dom.updates)


def check_secrets(folder):
    env = dict(os.environ, ORVA_INFLUX_TOKEN=SECRETS[1])
    # Nothing listens on port 9 of 127.0.0.1: the items wait in the outboxes.
    receiver = Receiver(folder, [
        "--sids", "http://sidsuser:%s@127.0.0.1:9/api/telemetry/" % SECRETS[0], "--norad-id", "99999",
        "--callsign", "N0CALL", "--latitude", "49.7", "--longitude", "8.9",
        "--influx", "http://influxuser:%s@127.0.0.1:9/write?db=orva" % SECRETS[0]], env)
    try:
        receiver.wait_for_frames(beacons_in_sample())
        answers = ""
        for path in ("", "metrics", "status.json", "index.html", "nothing-here"):
            try:
                _, headers, body = get(receiver.base + path)
            except urllib.error.HTTPError as error:
                headers, body = dict(error.headers), error.read().decode()
            answers += json.dumps(headers) + body
        for secret in SECRETS:
            if secret in answers:
                fail("an answer names " + secret)
        if "sids" not in answers or "influx" not in answers:
            fail("the outboxes are not shown at all")
        print("secrets: none of %d in %d bytes of answers" % (len(SECRETS), len(answers)))
    finally:
        receiver.stop()


with tempfile.TemporaryDirectory() as folder:
    if mode == "secrets":
        check_secrets(folder)
    else:
        receiver = Receiver(folder)
        try:
            check_metrics(receiver) if mode == "metrics" else check_page(receiver)
        finally:
            receiver.stop()
