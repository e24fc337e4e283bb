#!/usr/bin/env bash
# Builds and runs the thumbnail benchmark against vipsthumbnail (installed when missing).
# Usage: scripts/bench-thumbnails.sh [build folder] [--passes N] [--threads N] [corpus folder]
# The machine should be otherwise idle: the targets compare wall-clock times. Run it more than once
# and note `uptime` with the figures.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$here/build}"

if ! command -v vipsthumbnail >/dev/null 2>&1; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends libvips-tools
fi

[ -f "$build/build.ninja" ] || cmake -S "$here" -B "$build" -G Ninja
ninja -C "$build" bench_thumbnails
shift || true
uptime
exec "$build/bench/bench_thumbnails" "$@"
