#!/usr/bin/env bash
# Builds the tests of what runs on several threads (the batch pipeline, the
# command line that drives it, the receiver) with ThreadSanitizer into
# ./build-tsan and runs them. Only these targets are built: the rest of the
# program is single-threaded and the ASan run covers it.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${ORVA_TSAN_DIR:-$root/build-tsan}"
"$root/scripts/setup.sh" > /dev/null  # the packages; the normal build is a cheap no-op by now
launcher=()
if command -v ccache > /dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" \
  -DCMAKE_CXX_FLAGS="-fsanitize=thread -fno-omit-frame-pointer" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" \
  -DORVA_BUILD_GUI=OFF -DORVA_BUILD_BENCH=OFF > /dev/null
targets=(pipeline_tests cli_tests)
if grep -q '^ORVA_BUILD_LIVE:BOOL=ON' "$build/CMakeCache.txt"; then
  targets+=(receiver_tests)
fi
cmake --build "$build" -j2 --target "${targets[@]}"
# Straight rather than through ctest, which would list the tests of every
# target, built or not. The environment is the one tests/CMakeLists.txt gives them.
# die_after_fork=0: the receiver tests start orva-decode through QProcess,
# whose forked child sets up a thread before it execs the program; none of
# our code runs in that child. The suppressions are for Qt's own threads
# (the network access manager's), whose locks TSan cannot see.
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:die_after_fork=0 suppressions=$root/scripts/tsan-suppressions.txt ${TSAN_OPTIONS:-}"
for target in "${targets[@]}"; do
  echo "-- $target"
  LANG=C LC_ALL= "$build/bin/$target" --gtest_brief=1
done
