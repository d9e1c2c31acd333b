#!/bin/sh
# The layer check fails on an upward include, in every spelling the
# compiler would take, and names the file, its line and the rule; an include
# downward, of the layer itself or of a folder that is no layer passes.
# Usage: check_layers_test.sh SCRIPTS_FOLDER
set -u
check="$1/check-layers.sh"
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/decoder" "$tree/sources" "$tree/ui"
printf 'timebase:\ndecoder: timebase\nsources: decoder timebase\nui: sources decoder timebase\n' > "$tree/rules.txt"
printf '#include "decoder/b.h"\n#include "timebase/clock.h"\n#include <vector>\n#include "tests/x.h"\n#include "../timebase/t.h"\n#include <sys/stat.h>\n#include "b.h"\n' > "$tree/decoder/a.cpp"
printf '#include "decoder/a.h"\n' > "$tree/sources/s.cpp"

fail() { echo "check_layers_test: $*" >&2; exit 1; }
sh "$check" "$tree" "$tree/rules.txt" || fail "a tree without an upward include was refused"

printf '\n#include "sources/s.h"\n#include <sources/angled.h>\n#include "../sources/relative.h"\n#include "./../ui/w.h"\n' >> "$tree/decoder/a.cpp"
printf '  #  include "ui/w.h"\n' >> "$tree/sources/s.cpp"
out=$(sh "$check" "$tree" "$tree/rules.txt" 2>&1) && fail "upward includes passed"
echo "$out"
for line in 'decoder/a.cpp:9: error: decoder/ may not include "sources/s.h": the layer rule is "decoder: timebase"' \
            'decoder/a.cpp:10: error: decoder/ may not include <sources/angled.h>' \
            'decoder/a.cpp:11: error: decoder/ may not include "../sources/relative.h"' \
            'decoder/a.cpp:12: error: decoder/ may not include "./../ui/w.h"' \
            'sources/s.cpp:2: error: sources/ may not include "ui/w.h"'; do
  echo "$out" | grep -qF "$line" || fail "not named: $line"
done
[ "$(echo "$out" | grep -c ': error: ')" -eq 5 ] || fail "more than the five upward includes were named"
