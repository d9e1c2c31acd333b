#!/bin/sh
# Fails when a file includes a folder its layer may not use, naming the file,
# the line and the rule from scripts/layers.txt. The build runs it before
# compiling anything, so a lower layer can never reach up, whatever the
# spelling: "sources/x.h", <sources/x.h> and "../sources/x.h" all name the
# sources layer (every library offers the top of the tree as its include
# folder, so each of them would compile).
# Usage: scripts/check-layers.sh [SOURCE_ROOT [RULES]]
root="${1:-$(cd "$(dirname "$0")/.." && pwd)}"
rules="${2:-$root/scripts/layers.txt}"
[ -r "$rules" ] || { echo "check-layers: $rules: cannot be read" >&2; exit 2; }

# Every folder named in the rules is a layer; includes of anything else
# (tests/support, generated files, the C++ and Qt headers) are not a
# layer's business.
layers=$(sed -e 's/#.*//' -e '/:/!d' -e 's/:.*//' "$rules" | tr -d ' \t' | tr '\n' ' ')

rulesName=${rules#"$root"/}
status=0
for layer in $layers; do
  [ -d "$root/$layer" ] || continue
  allowed=" $layer $(sed -n -e 's/#.*//' -e "s/^$layer:[[:space:]]*//p" "$rules" | tr -s ' \t' '  ') "
  bad=$(cd "$root" && find "$layer" -name '*.h' -o -name '*.cpp' | sort | xargs -r awk \
      -v layer="$layer" -v layers=" $layers " -v allowed="$allowed" -v rulesName="$rulesName" '
    # The folder of the tree an include names, or nothing for one outside it.
    function folderOf(file, header, angled,   path, n, parts, kept, i, k, dir) {
      path = header
      # A quoted "./x" or "../x" is found beside the including file first.
      if (!angled && (header ~ /^\.\.?\//)) {
        dir = file
        sub(/\/[^\/]*$/, "", dir)
        path = dir "/" header
      }
      n = split(path, parts, "/")
      k = 0
      for (i = 1; i <= n; i++) {
        if (parts[i] == "" || parts[i] == ".") continue
        if (parts[i] == "..") { if (k == 0) return ""; k--; continue }
        kept[++k] = parts[i]
      }
      return k > 1 ? kept[1] : ""
    }
    /^[ \t]*#[ \t]*include[ \t]*["<]/ {
      line = $0
      sub(/^[ \t]*#[ \t]*include[ \t]*/, "", line)
      angled = substr(line, 1, 1) == "<"
      header = substr(line, 2)
      sub(angled ? ">.*" : "\".*", "", header)
      folder = folderOf(FILENAME, header, angled)
      if (folder == "" || index(layers, " " folder " ") == 0 || index(allowed, " " folder " ") > 0) next
      uses = allowed
      sub("^ *" layer " *", "", uses)
      sub(/ *$/, "", uses)
      shown = angled ? "<" header ">" : "\"" header "\""
      printf "%s:%d: error: %s/ may not include %s: the layer rule is \"%s: %s\" (%s)\n", \
             FILENAME, FNR, layer, shown, layer, (uses == "" ? "(nothing)" : uses), rulesName
    }')
  if [ -n "$bad" ]; then
    printf '%s\n' "$bad" >&2
    status=1
  fi
done
[ "$status" -eq 0 ] || echo "check-layers: a lower layer includes a higher one; move the code or the include (see \"How the code is laid out\" in README.md)" >&2
exit "$status"
