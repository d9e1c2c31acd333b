#!/bin/sh
# The orva-satnogs-fetch service and timer, checked without starting them:
# systemd finds both valid, the timer starts the service, the service writes
# its archive into the one folder it may write, and the example settings
# give every variable the command line uses, the token empty.
#
# Usage: fetch_unit_test.sh SOURCE_DIR ORVA_DECODE
# Exit status 77 (skipped) when systemd-analyze is not installed.
set -eu

src=$1
program=$2
if ! command -v systemd-analyze >/dev/null 2>&1; then
  echo "systemd-analyze is not installed (Debian package systemd): skipped"
  exit 77
fi

fail() {
  echo "FAIL: $*"
  exit 1
}

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
service=$src/app/orva-satnogs-fetch.service
defaults=$src/app/orva-satnogs-fetch.default

grep -q '^ExecStart=orva-decode --satnogs-db ${SATNOGS_DB} --norad-id ${NORAD_ID} --archive ${ARCHIVE_DIR}$' "$service" ||
  fail "the service does not run the fetch with its settings"
state=$(sed -n 's/^StateDirectory=//p' "$service")
grep -q "^Environment=ARCHIVE_DIR=/var/lib/$state\$" "$service" ||
  fail "the archive is not the folder the service may write (/var/lib/$state)"
for variable in SATNOGS_DB NORAD_ID; do
  grep -q "^$variable=." "$defaults" || fail "the example settings do not set $variable"
done
grep -q '^ORVA_SATNOGS_TOKEN=$' "$defaults" || fail "the example settings must leave the token empty"
"$program" --help | grep -q -- '--satnogs-db' || fail "orva-decode --help does not name --satnogs-db"

# systemd-analyze verify wants the program to exist and reads the settings
# from where the unit says: the built program and the example stand in.
sed -e "s|^ExecStart=orva-decode |ExecStart=$program |" \
    -e "s|^EnvironmentFile=-/etc/default/orva-satnogs-fetch\$|EnvironmentFile=-$defaults|" \
    "$service" >"$tmp/orva-satnogs-fetch.service"
cp "$src/app/orva-satnogs-fetch.timer" "$tmp/"
if ! (cd "$tmp" && systemd-analyze verify --man=no orva-satnogs-fetch.timer orva-satnogs-fetch.service) \
     >"$tmp/verify.txt" 2>&1 || grep -q 'orva-satnogs-fetch' "$tmp/verify.txt"; then
  cat "$tmp/verify.txt"
  fail "systemd-analyze verify"
fi
echo "orva-satnogs-fetch service and timer: valid"
