#!/bin/sh
# The orva-decode-receive systemd unit, checked without starting it:
# systemd finds the unit valid, alone and with the example drop-in for a log
# folder of the operator's own, and in both cases the folder the day's logs
# go to is one the service may write (under ProtectSystem=strict only
# StateDirectory= and ReadWritePaths= are writable).
#
# Usage: receive_unit_test.sh SOURCE_DIR ORVA_DECODE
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
unit=$tmp/orva-decode-receive.service
defaults=$tmp/orva-decode-receive.default
dropin=$src/app/orva-decode-receive-log-dir.conf
cp "$src/app/orva-decode-receive.default" "$defaults"

# systemd-analyze verify wants the program to exist, and reads the settings
# from where the unit says: the built program and the example settings stand
# in for the installed ones.
grep -q '^ExecStart=orva-decode ' "$src/app/orva-decode-receive.service" || fail "the unit does not start orva-decode"
grep -q '^EnvironmentFile=-/etc/default/orva-decode-receive$' "$src/app/orva-decode-receive.service" ||
  fail "the unit does not read /etc/default/orva-decode-receive"
# The alarm options of the settings reach the command line, split into words.
grep -q '^ExecStart=orva-decode .* \$ALARM_OPTIONS$' "$src/app/orva-decode-receive.service" ||
  fail "the unit does not pass ALARM_OPTIONS"
grep -q '^#ALARM_OPTIONS=--limits ' "$defaults" || fail "the example settings show no ALARM_OPTIONS"
# So do the HTTP options; the example keeps the server on loopback, off until set.
grep -q '^ExecStart=orva-decode .* \$HTTP_OPTIONS ' "$src/app/orva-decode-receive.service" ||
  fail "the unit does not pass HTTP_OPTIONS"
grep -q '^Environment=HTTP_OPTIONS=$' "$src/app/orva-decode-receive.service" || fail "HTTP_OPTIONS is not off by default"
grep -q '^#HTTP_OPTIONS=--http 127\.0\.0\.1:[0-9][0-9]*$' "$defaults" ||
  fail "the example settings show no HTTP_OPTIONS on loopback"
"$program" --help | grep -q -- "--http \[ADDR:\]PORT" || fail "orva-decode --help does not name --http"
sed -e "s|^ExecStart=orva-decode |ExecStart=$program |" \
    -e "s|^EnvironmentFile=-/etc/default/orva-decode-receive\$|EnvironmentFile=-$defaults|" \
    "$src/app/orva-decode-receive.service" >"$unit"

# Valid for systemd: no error and nothing said about our files. The manual
# page is left out; it exists only once installed.
verify() {
  if ! systemd-analyze verify --man=no "$unit" >"$tmp/verify.txt" 2>&1 ||
     grep -q 'orva-decode-receive' "$tmp/verify.txt"; then
    cat "$tmp/verify.txt"
    fail "systemd-analyze verify: $1"
  fi
}

# What the service would see, read from the unit and its drop-ins in order,
# as systemd reads them: a later Environment= assignment replaces an earlier
# one and EnvironmentFile= replaces both; StateDirectory=NAME is writable as
# /var/lib/NAME; an empty ReadWritePaths= clears the list, and a leading "-"
# or "+" is not part of a path. Prints LOG_DIR, then one writable folder a line.
effective() {
  awk '
    function assign(text,    eq) {
      gsub(/^"|"$/, "", text)
      eq = index(text, "=")
      if (eq > 1) env[substr(text, 1, eq - 1)] = substr(text, eq + 1)
    }
    FNR == 1 { section = "" }
    /^\[/ { section = $0; next }
    section != "[Service]" || /^[#;]/ || !/=/ { next }
    {
      key = substr($0, 1, index($0, "=") - 1)
      value = substr($0, index($0, "=") + 1)
    }
    key == "Environment" { assign(value) }
    key == "EnvironmentFile" { sub(/^-/, "", value); files[++nfiles] = value }
    key == "StateDirectory" {
      n = split(value, names, " ")
      for (i = 1; i <= n; ++i) writable[++nwritable] = "/var/lib/" names[i]
    }
    key == "ReadWritePaths" {
      if (value == "") { delete writable; nwritable = 0 }
      n = split(value, paths, " ")
      for (i = 1; i <= n; ++i) { sub(/^[-+]+/, "", paths[i]); writable[++nwritable] = paths[i] }
    }
    END {
      for (f = 1; f <= nfiles; ++f)
        while ((getline line < files[f]) > 0)
          if (line !~ /^[ \t]*([#;]|$)/) assign(line)
      print env["LOG_DIR"]
      for (i = 1; i <= nwritable; ++i) if (i in writable) print writable[i]
    }' "$unit" "$@"
}

# The service may write LOG_DIR: it is one of the writable folders or below one.
check_writable() {
  effective "$@" >"$tmp/effective.txt"
  log_dir=$(head -n 1 "$tmp/effective.txt")
  [ -n "$log_dir" ] || fail "no LOG_DIR"
  tail -n +2 "$tmp/effective.txt" | while read -r folder; do
    case "${log_dir%/}/" in "${folder%/}/"*) echo covered ;; esac
  done | grep -q covered ||
    fail "LOG_DIR=$log_dir is not writable for the service (writable: $(tail -n +2 "$tmp/effective.txt" | tr '\n' ' '))"
}

# Forwarding is set in the defaults file: the unit passes its options on,
# and the file names every option orva-decode takes for it.
grep -q '^ExecStart=orva-decode .* \$FORWARD_OPTIONS ' "$src/app/orva-decode-receive.service" ||
  fail "the unit does not pass FORWARD_OPTIONS on"
for option in --sids --norad-id --callsign --latitude --longitude --outbox-limit --influx; do
  "$program" --help | grep -q -- "$option " || fail "orva-decode --help does not name $option"
  grep -q "^#FORWARD_OPTIONS=.*$option " "$defaults" || fail "the defaults file does not name $option"
done

verify "the unit"
check_writable
echo "the unit: LOG_DIR=$log_dir is writable"

# A folder of the operator's own, through the example drop-in beside the unit.
[ -f "$dropin" ] || fail "no example drop-in for another log folder ($dropin)"
mkdir "$unit.d"
cp "$dropin" "$unit.d/log-dir.conf"
verify "the unit with the example drop-in"
check_writable "$unit.d/log-dir.conf"
wanted=$(sed -n 's/^Environment="*LOG_DIR=\([^"]*\)"*$/\1/p' "$dropin")
[ -n "$wanted" ] || fail "the example drop-in names no LOG_DIR"
[ "$log_dir" = "$wanted" ] || fail "the drop-in's LOG_DIR=$wanted is overridden by LOG_DIR=$log_dir"
[ "$log_dir" != /var/lib/orva-decoder ] || fail "the example drop-in keeps the service's own folder"
echo "with the drop-in: LOG_DIR=$log_dir is writable"
