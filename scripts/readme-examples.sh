#!/usr/bin/env bash
# The README's sample outputs, made by running orva-decode on the bundled
# sample, so the README never shows what the program does not print.
#
#   readme-examples.sh [--check | --update] [ORVA_DECODE]
#
# Each generated block in README.md follows a line
# `<!-- readme-example: NAME -->` and is the fenced block right after it.
# Without an option the examples are printed; --check exits 1 when the
# README differs from them (a test runs this); --update rewrites the README.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
mode=print
case "${1:-}" in
  --check | --update) mode="${1#--}"; shift ;;
esac
decode="${1:-$root/build/bin/orva-decode}"
readme="$root/README.md"
sample="$root/examples/2026-12-12_orva.kss"

# Numbers follow the locale's decimal mark; the README shows the C locale's.
export LC_ALL=C

example() {
  case "$1" in
    stats)
      "$decode" --stats --limits "$root/examples/limits.ini" "$sample" 2>/dev/null \
        | grep -E '^(field|Bus Voltage|CDH Temperature|EPS Board Temp) ' ;;
    jsonl)
      # The first record, cut down to its first keys and the bus voltage.
      local lines
      lines="$(mktemp)"
      "$decode" "$sample" --jsonl "$lines" 2>/dev/null
      head -n 1 "$lines" \
        | sed -E 's/^(.*"sband_sync_state":[^,]*),.*("bus_voltage":[^,]*),.*$/\1,...,\2,...}/'
      rm -f "$lines" ;;
    table)
      # The header and the first record, cut down to their first columns and the bus voltage.
      local table
      table="$(mktemp)"
      "$decode" "$sample" --table "$table" 2>/dev/null
      head -n 2 "$table" | tr -d '\r' | cut -d, -f1-5,14 | sed 's/$/,.../'
      rm -f "$table" ;;
    passes)
      "$decode" --passes --limits "$root/examples/limits.ini" "$sample" 2>/dev/null ;;
    summary)
      "$decode" "$sample" 2>/dev/null ;;
    *)
      echo "readme-examples.sh: no example named $1" >&2
      return 1 ;;
  esac
}

names() {
  sed -n 's/^<!-- readme-example: \([a-z]*\) -->$/\1/p' "$readme"
}

if [[ $mode == print ]]; then
  for name in $(names); do
    echo "== $name"
    example "$name"
  done
  exit 0
fi

# The README with every generated block replaced by what the program prints now.
updated="$(mktemp)"
trap 'rm -f "$updated"' EXIT
{
  pending=""   # the example whose block comes next
  skipping=0   # inside the old block
  while IFS= read -r line || [[ -n $line ]]; do
    if ((skipping)); then
      [[ $line == '```' ]] && skipping=0
      continue
    fi
    if [[ -n $pending && $line == '```'* ]]; then
      printf '%s\n' "$line"
      example "$pending"
      printf '%s\n' '```'
      pending=""
      skipping=1
      continue
    fi
    printf '%s\n' "$line"
    if [[ $line =~ ^\<!--\ readme-example:\ ([a-z]+)\ --\>$ ]]; then
      pending="${BASH_REMATCH[1]}"
    fi
  done <"$readme"
} >"$updated"

if [[ $mode == update ]]; then
  cat "$updated" >"$readme"
  exit 0
fi
if ! diff -u "$readme" "$updated"; then
  echo "README.md shows other output than orva-decode prints; run scripts/readme-examples.sh --update" >&2
  exit 1
fi
