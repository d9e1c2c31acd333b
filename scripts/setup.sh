#!/usr/bin/env bash
# Installs the Debian packages the build needs (when missing), then
# configures and builds into ./build (or $ORVA_BUILD_DIR).
# Extra arguments go to CMake's configure step. ORVA_BUILD_TARGETS names the
# targets to build (default: everything).
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${ORVA_BUILD_DIR:-$root/build}"
# shellcheck source=lib/packages.sh
. "$root/scripts/lib/packages.sh"

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev libqcustomplot-dev libgl-dev
  qt6-httpserver-dev qt6-websockets-dev
  help2man man-db
  systemd
  libgtest-dev libgmock-dev nlohmann-json3-dev
  chromium python3-prometheus-client curl
  fonts-dejavu-core fonts-liberation
  xvfb openbox xdotool x11-utils
)

ensure_packages "${packages[@]}"

cmake -S "$root" -B "$build" -G Ninja "$@"
# shellcheck disable=SC2086 # a list of target names
cmake --build "$build" -j2 ${ORVA_BUILD_TARGETS:+--target $ORVA_BUILD_TARGETS}
