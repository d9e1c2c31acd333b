#!/bin/sh
# Fails when a library links one whose folder its layer may not use: the
# link lists in CMake and the rules in scripts/layers.txt must agree, or a
# lower library could call up through a link the include check never sees.
# Usage: scripts/check-link-layers.sh LINKS [RULES]
# LINKS is written by CMake (layer-links.txt in the build folder): a line
# "LIBRARY FOLDER: FOLDERS OF WHAT IT LINKS" per library of ours.
links="$1"
rules="${2:-$(cd "$(dirname "$0")" && pwd)/layers.txt}"
[ -r "$links" ] || { echo "check-link-layers: $links: cannot be read" >&2; exit 2; }
[ -r "$rules" ] || { echo "check-link-layers: $rules: cannot be read" >&2; exit 2; }
status=0
while IFS= read -r line; do
  library=${line%% *}
  rest=${line#* }
  folder=${rest%%:*}
  linked=${rest#*:}
  if ! grep -q "^$folder:" "$rules"; then
    echo "check-link-layers: $library: its folder $folder/ has no rule in $rules" >&2
    status=1
    continue
  fi
  allowed=" $folder $(sed -n -e 's/#.*//' -e "s/^$folder:[[:space:]]*//p" "$rules" | tr -s ' \t' '  ') "
  for used in $linked; do
    case "$allowed" in *" $used "*) continue ;; esac
    uses=$(echo $allowed | sed "s/^$folder *//")
    echo "check-link-layers: $library ($folder/) links a library of $used/, which the rule \"$folder: ${uses:-(nothing)}\" does not allow" >&2
    status=1
  done
done < "$links"
exit "$status"
