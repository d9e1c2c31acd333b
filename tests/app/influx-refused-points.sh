#!/bin/sh
# orva-decode --influx against a small line-protocol server on 127.0.0.1
# that refuses (HTTP 400) every request holding one chosen point, as
# InfluxDB refuses a point whose field has another type: the batch is sent
# again point by point, every other point arrives once, the refused one is
# named, and the run ends with exit 1 saying so. The token goes in the
# Authorization header and nowhere in the output. A redirect is not
# followed: the points go to the URL given or nowhere.
# Usage: influx-refused-points.sh ORVA_DECODE SAMPLE.kss PYTHON3
set -eu
decode=$1 sample=$2 python=$3
work=$(mktemp -d)
trap 'kill $server 2>/dev/null; rm -rf "$work"' EXIT

"$python" - "$work" <<'PY' &
import http.server, sys, os
work = sys.argv[1]
refused = b" 1797063285548000000\n"  # the fifth record's time
class Handler(http.server.BaseHTTPRequestHandler):
    def do_POST(self):
        body = self.rfile.read(int(self.headers["Content-Length"]))
        if self.path.startswith("/moved"):
            self.send_response(307)
            self.send_header("Location", "/write?db=orva")
            self.end_headers()
            return
        with open(os.path.join(work, "headers"), "a") as f:
            f.write(self.headers.get("Authorization", "") + "\n")
        if refused in body:
            self.send_response(400)
            self.end_headers()
            self.wfile.write(b'{"error":"field type conflict"}')
            return
        with open(os.path.join(work, "accepted"), "ab") as f:
            f.write(body)
        self.send_response(204)
        self.end_headers()
    def log_message(self, *args):
        pass
server = http.server.HTTPServer(("127.0.0.1", 0), Handler)
open(os.path.join(work, "port"), "w").write(str(server.server_address[1]))
server.serve_forever()
PY
server=$!
for _ in $(seq 50); do [ -s "$work/port" ] && break; sleep 0.1; done
port=$(cat "$work/port")

status=0
ORVA_INFLUX_TOKEN=s3cret "$decode" --influx "http://127.0.0.1:$port/write?db=orva" "$sample" \
  >"$work/out" 2>"$work/err" || status=$?
fail() { echo "influx-refused-points: $1"; cat "$work/err"; exit 1; }
[ "$status" -eq 1 ] || fail "exit $status, not 1"
grep -q "1 of 180 points was not accepted" "$work/err" || fail "no count of the points left out"
grep -q "refused a point (HTTP 400: {\"error\":\"field type conflict\"}): orva_kx " "$work/err" || fail "the refused point is not named"
[ "$(wc -l < "$work/accepted")" -eq 179 ] || fail "$(wc -l < "$work/accepted") points accepted, not 179"
[ "$(sort "$work/accepted" | uniq -d | wc -l)" -eq 0 ] || fail "a point arrived twice"
! grep -q "1797063285548000000" "$work/accepted" || fail "the refused point was accepted"
[ "$(sort -u "$work/headers")" = "Token s3cret" ] || fail "the token was not sent on every request"
! grep -q s3cret "$work/err" "$work/out" || fail "the token was printed"

status=0
ORVA_INFLUX_TOKEN=s3cret "$decode" --influx "http://127.0.0.1:$port/moved?db=orva" "$sample" \
  >"$work/out" 2>"$work/err" || status=$?
[ "$status" -eq 1 ] || fail "redirected: exit $status, not 1"
grep -q "180 of 180 points were not accepted" "$work/err" || fail "redirected: not every point counted as not accepted"
[ "$(wc -l < "$work/accepted")" -eq 179 ] || fail "the redirect was followed"
echo "influx-refused-points: 179 points accepted, the refused one named, no redirect followed"
