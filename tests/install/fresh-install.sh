#!/bin/sh
# The README's install steps on a tree built as scripts/run.sh builds it,
# the two programs and nothing else: cmake --install into a DESTDIR must
# bring the manual pages, and the Grafana script must work from there.
#   fresh-install.sh SOURCE BUILD_DIR BUILD_TYPE PYTHON3
set -eu
source=$1
build=$2
build_type=$3
python=$4
# Beside the test's own build tree: the compiler cache names files relative
# to their build tree, so the objects it holds for that tree serve this one.
work=$(mktemp -d "$(dirname "$build")/.install-test-XXXXXX")
trap 'rm -rf "$work"' EXIT

cmake -S "$source" -B "$work" -G Ninja -DCMAKE_CXX_COMPILER_LAUNCHER=ccache \
  -DCMAKE_BUILD_TYPE="$build_type" -DORVA_BUILD_TESTS=OFF -DORVA_BUILD_BENCH=OFF >"$work/.log" 2>&1 \
  || { cat "$work/.log"; exit 1; }
cmake --build "$work" -j2 --target orva-decoder orva-decode >"$work/.log" 2>&1 || { cat "$work/.log"; exit 1; }
DESTDIR="$work/destdir" cmake --install "$work" --prefix /usr >"$work/.log" 2>&1 || { cat "$work/.log"; exit 1; }

root="$work/destdir/usr"
for file in bin/orva-decode bin/orva-decoder share/man/man1/orva-decode.1 share/man/man1/orva-decoder.1 \
            share/orva-decoder/grafana-dashboard.json share/orva-decoder/grafana-dashboard.py \
            share/doc/orva-decoder/examples/limits.ini; do
  if [ ! -s "$root/$file" ]; then
    echo "not installed: /usr/$file"
    exit 1
  fi
done
grep -q -- '--passes' "$root/share/man/man1/orva-decode.1" || { echo "orva-decode.1 lacks the options"; exit 1; }

# From the package, the script finds the example limits by itself and makes
# the dashboard that is installed beside it.
"$python" "$root/share/orva-decoder/grafana-dashboard.py" --decode "$root/bin/orva-decode" --check
echo "installed: manual pages, dashboard and its script"
