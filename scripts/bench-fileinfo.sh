#!/usr/bin/env bash
# Runs the file information benchmark (build/bench/bench_fileinfo, or the one in TAVRA_BUILD_DIR)
# with exiftool as its reference, installing exiftool (libimage-exiftool-perl) when missing. The
# program and its tests never need exiftool.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${TAVRA_BUILD_DIR:-$root/build}"
if ! command -v exiftool > /dev/null; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get install -y -qq --no-install-recommends libimage-exiftool-perl
fi
exec "$build/bench/bench_fileinfo" "$@"
