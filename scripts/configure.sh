#!/usr/bin/env bash
# Configures and builds the tree in build/ (or the folder in TAVRA_BUILD_DIR). CMake runs when the
# folder is new or when TAVRA_CMAKE_ARGS asks for options; otherwise the build re-checks itself.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${TAVRA_BUILD_DIR:-$root/build}"
if [ ! -f "$build/build.ninja" ] || [ -n "${TAVRA_CMAKE_ARGS:-}" ]; then
  mkdir -p "$build"
  cmake -S "$root" -B "$build" -G Ninja ${TAVRA_CMAKE_ARGS:-} > "$build/configure.log" 2>&1 \
    || { cat "$build/configure.log" >&2; exit 1; }
fi
cmake --build "$build" "$@"
