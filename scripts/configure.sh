#!/usr/bin/env bash
# Configures (once) and builds the tree in build/ (or the folder in TAVRA_BUILD_DIR).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${TAVRA_BUILD_DIR:-$root/build}"
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja ${TAVRA_CMAKE_ARGS:-}
fi
cmake --build "$build" "$@"
