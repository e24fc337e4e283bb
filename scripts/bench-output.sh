#!/usr/bin/env bash
# Builds and runs the export benchmark against libvips's tools (libvips-tools, installed when
# missing; only the benchmark uses them) on a Release build.
# Usage: scripts/bench-output.sh [build folder (build-release)] [photo folder] [conversions] [gallery]
# The machine should be otherwise idle: the targets compare wall-clock times.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$here/build-release}"
shift || true

if ! command -v vips >/dev/null 2>&1 || ! command -v vipsthumbnail >/dev/null 2>&1; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends libvips-tools
fi

[ -f "$build/build.ninja" ] || cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL:-3}" cmake --build "$build" --target bench_output_export
uptime
exec "$build/bench/bench_output_export" "$@"
