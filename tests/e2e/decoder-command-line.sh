#!/usr/bin/env bash
# The window program's command line, run as a user runs it (offscreen):
# a usage error exits 2 as orva-decode's does, an unattended load of a file
# without a frame warns as orva-decode does, and no start says anything
# about XDG_RUNTIME_DIR, even where it is not set.
#
# Usage: decoder-command-line.sh path/to/orva-decoder path/to/sample.kss
set -uo pipefail
program="$1"
sample="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
unset XDG_RUNTIME_DIR

failures=0
check() {  # check DESCRIPTION CONDITION...
  local what="$1"; shift
  if "$@"; then echo "ok:   $what"; else echo "FAIL: $what"; failures=$((failures + 1)); fi
}
lacks() { ! grep -q "$1" "$2"; }
run() {  # run ARGUMENT...: sets status and err
  "$program" "$@" >"$work/out" 2>"$work/err"
  status=$?
  err="$(cat "$work/err")"
}

run --bogus
check "--bogus exits 2 (was $status)" [ "$status" -eq 2 ]
check "--bogus names the option" grep -qF "Unknown option 'bogus'" "$work/err"

: >"$work/empty.kss"
run --quit-after-load "$work/empty.kss"
check "a file without a frame still loads (exit 0, was $status)" [ "$status" -eq 0 ]
check "... and is warned of: $err" grep -qxF "orva-decoder: warning: $work/empty.kss: no ORVA-KX frame found" "$work/err"

for arguments in "--help" "--version" "--quit-after-load $sample"; do
  # shellcheck disable=SC2086
  run $arguments
  check "$arguments exits 0 (was $status)" [ "$status" -eq 0 ]
  check "$arguments says nothing of XDG_RUNTIME_DIR" lacks XDG_RUNTIME_DIR "$work/err"
done

[ "$failures" -eq 0 ]
