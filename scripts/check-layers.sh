#!/bin/sh
# Fails when a file includes a folder its layer may not use, naming the file,
# the line and the rule from scripts/layers.txt. The build runs it before
# compiling anything, so a lower layer can never reach up.
# Usage: scripts/check-layers.sh [SOURCE_ROOT [RULES]]
root="${1:-$(cd "$(dirname "$0")/.." && pwd)}"
rules="${2:-$root/scripts/layers.txt}"
[ -r "$rules" ] || { echo "check-layers: $rules: cannot be read" >&2; exit 2; }

# Every folder named in the rules is a layer; includes of anything else
# (tests/support, generated files) are not a layer's business.
layers=$(sed -e 's/#.*//' -e '/:/!d' -e 's/:.*//' "$rules" | tr -d ' \t' | tr '\n' ' ')

rulesName=${rules#"$root"/}
status=0
for layer in $layers; do
  [ -d "$root/$layer" ] || continue
  allowed=" $layer $(sed -n -e 's/#.*//' -e "s/^$layer:[[:space:]]*//p" "$rules" | tr -s ' \t' '  ') "
  # file:line:#include "folder/..."
  found=$(cd "$root" && find "$layer" -name '*.h' -o -name '*.cpp' | sort \
          | xargs -r grep -Hn '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"/]*/')
  [ -n "$found" ] || continue
  bad=$(printf '%s\n' "$found" | while IFS= read -r hit; do
    header=$(printf '%s\n' "$hit" | sed 's/^[^"]*"\([^"]*\)".*/\1/')
    folder=${header%%/*}
    case " $layers " in *" $folder "*) ;; *) continue ;; esac
    case "$allowed" in *" $folder "*) continue ;; esac
    where=$(printf '%s\n' "$hit" | cut -d: -f1,2)
    uses=$(echo $allowed | sed "s/^$layer *//")
    echo "$where: error: $layer/ may not include \"$header\": the layer rule is \"$layer: ${uses:-(nothing)}\" ($rulesName)"
  done)
  if [ -n "$bad" ]; then
    printf '%s\n' "$bad" >&2
    status=1
  fi
done
[ "$status" -eq 0 ] || echo "check-layers: a lower layer includes a higher one; move the code or the include (see \"How the code is laid out\" in README.md)" >&2
exit "$status"
