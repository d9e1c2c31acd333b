#!/bin/sh
# Renders a manual page at 80 columns and checks it reads well: it has a
# SYNOPSIS, and every option line holds just the option and its argument,
# so no description runs into it (help2man wants the description on the
# next line, or two spaces after the option).
#   check-page.sh MAN PAGE
set -eu
rendered="$(MANWIDTH=80 "$1" -l -P cat "$2" 2>&1)"
printf '%s\n' "$rendered" | grep -q '^SYNOPSIS' || { echo "$2: no SYNOPSIS" >&2; exit 1; }
# An argument may start with an optional part in brackets: [ADDR:]PORT.
option='--?[A-Za-z][-A-Za-z]*( (\[[A-Z]+:\])?[A-Z][A-Z:]*| <[A-Z]+>)?'
bad="$(printf '%s\n' "$rendered" | grep -E '^       -' | grep -Ev "^       $option(, $option)*\$" || true)"
if [ -n "$bad" ]; then
  printf '%s: option lines with more than the option:\n%s\n' "$2" "$bad" >&2
  exit 1
fi
