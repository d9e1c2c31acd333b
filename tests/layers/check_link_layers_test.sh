#!/bin/sh
# The link check passes links that keep to the rules and names a library
# that links one above its layer, or whose folder has no rule.
# Usage: check_link_layers_test.sh SCRIPTS_FOLDER
set -u
check="$1/check-link-layers.sh"
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
printf 'base:\ndecoder: base\nsources: decoder base\n' > "$tree/rules.txt"
printf 'orva_decoder decoder: base\norva_sources sources: decoder base\n' > "$tree/links.txt"

fail() { echo "check_link_layers_test: $*" >&2; exit 1; }
sh "$check" "$tree/links.txt" "$tree/rules.txt" || fail "links that keep to the rules were refused"

printf 'orva_decoder decoder: base sources\norva_ui ui: sources\n' > "$tree/links.txt"
out=$(sh "$check" "$tree/links.txt" "$tree/rules.txt" 2>&1) && fail "an upward link passed"
echo "$out"
echo "$out" | grep -qF 'orva_decoder (decoder/) links a library of sources/, which the rule "decoder: base" does not allow' \
  || fail "the upward link is not named with its rule"
echo "$out" | grep -qF 'orva_ui: its folder ui/ has no rule' || fail "a folder without a rule is not named"
