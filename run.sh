#!/usr/bin/env bash
# Sets up what is missing, builds, and starts Tavra (optionally on FOLDER).
set -euo pipefail
root="$(cd "$(dirname "$0")" && pwd)"
"$root/scripts/ensure-deps.sh"
"$root/scripts/configure.sh" --target tavra
exec "$root/build/tavra" "$@"
