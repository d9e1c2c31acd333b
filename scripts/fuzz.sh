#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each one for SECONDS
# (default 600), starting from the seed corpus in tests/fuzz/corpus.
# New inputs go to build-fuzz/corpus/<target>; crashes to build-fuzz/findings/.
# Usage: scripts/fuzz.sh [SECONDS] [TARGET...]
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${ORVA_FUZZ_DIR:-$root/build-fuzz}"
seconds="${1:-600}"
shift || true
targets=("$@")
((${#targets[@]})) || targets=(kiss_reader satnogs_reader live_stream conf_ini hex_text)

. "$root/scripts/lib/packages.sh"
ensure_packages clang libclang-rt-14-dev cmake ninja-build

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DORVA_FUZZ=ON -DORVA_BUILD_GUI=OFF -DORVA_BUILD_LIVE=OFF -DORVA_BUILD_TESTS=OFF -DORVA_BUILD_BENCH=OFF > /dev/null
cmake --build "$build" -j2 --target $(printf 'fuzz_%s ' "${targets[@]}")

mkdir -p "$build/findings"
status=0
for target in "${targets[@]}"; do
  corpus="$build/corpus/$target"
  mkdir -p "$corpus"
  echo "== $target: ${seconds} s"
  if ! (cd "$build/findings" && UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
        "$build/bin/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 "$corpus" "$root/tests/fuzz/corpus/$target" 2> "$build/$target.log"); then
    echo "   FINDING: see $build/$target.log and $build/findings/" >&2
    status=1
  fi
  grep -E 'stat::number_of_executed_units|stat::new_units_added' "$build/$target.log" | sed 's/^/   /' || true
done
exit "$status"
