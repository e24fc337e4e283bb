#!/usr/bin/env bash
# Sets up what is missing, builds, and starts Tavra (optionally on FOLDER).
set -euo pipefail
root="$(cd "$(dirname "$0")" && pwd)"
"$root/scripts/ensure-deps.sh"
"$root/scripts/configure.sh" --target tavra
# The desktop entry, MIME types and icons of this build for the current user (quiet, never fails).
"$root/scripts/install-desktop.sh" "$root/build/tavra" || true
exec "$root/build/tavra" "$@"
