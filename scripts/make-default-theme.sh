#!/usr/bin/env bash
# Draws the pictures of the standard theme into resources/TavraLibrary/Theme/default: builds the
# generator in build/ (or the folder in TAVRA_BUILD_DIR) and runs it. The ".ppref" documents there
# are written by hand and stay as they are; the output is committed.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${TAVRA_BUILD_DIR:-$root/build}"
TAVRA_BUILD_DIR="$build" "$root/scripts/configure.sh" --target tavra_make_default_theme
"$build/tools/tavra_make_default_theme" "$root/resources/TavraLibrary/Theme/default"
