#!/usr/bin/env bash
# Checks the layer order of the modules: every `#include "module/..."` under src/ must name the
# file's own module or one below it in cmake/TavraLayers.cmake. Prints each include that points
# up (file:line) and exits 1 when there is one; 0 otherwise. src/main.cpp, the program's entry,
# sits above every module.
#
# Usage: scripts/check-layers.sh [SOURCE_ROOT]   (the tree holding cmake/ and src/; default: this one)
set -euo pipefail
root="${1:-$(cd "$(dirname "$0")/.." && pwd)}"
layers_file="$root/cmake/TavraLayers.cmake"
[ -f "$layers_file" ] || { echo "check-layers: no $layers_file" >&2; exit 2; }

# The list between "set(TAVRA_LAYERS" and its closing parenthesis, comments left out.
mapfile -t layers < <(sed -e 's/#.*//' "$layers_file" |
  awk '/set\(TAVRA_LAYERS/ {on=1; sub(/.*set\(TAVRA_LAYERS/, "")} on {print} on && /\)/ {exit}' |
  tr -d '()' | tr -s ' \t' '\n' | sed '/^$/d')
[ ${#layers[@]} -gt 0 ] || { echo "check-layers: no layers read from $layers_file" >&2; exit 2; }
# One awk pass over every include of src/ (a file's module is its first folder under src/).
grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^/"]+/' "$root/src" --include='*.h' --include='*.cpp' |
  awk -v layers="${layers[*]}" -v src="$root/src/" '
    BEGIN { n = split(layers, names, " "); for (i = 1; i <= n; ++i) rank[names[i]] = i; bad = 0 }
    {
      split($0, parts, ":"); file = parts[1]; line = parts[2]
      text = substr($0, length(file) + length(line) + 3)
      if (!match(text, /"[^\/"]+\//)) next
      target = substr(text, RSTART + 1, RLENGTH - 2)
      if (!(target in rank)) next
      relative = substr(file, length(src) + 1)
      slash = index(relative, "/")
      if (slash == 0) { owner = "main"; own = n + 1 }
      else {
        owner = substr(relative, 1, slash - 1)
        if (!(owner in rank)) { print file ":" line ": src/" owner " is not a module of cmake/TavraLayers.cmake"; bad = 1; next }
        own = rank[owner]
      }
      if (rank[target] > own) { print file ":" line ": " owner " includes " target ", which is above it in the layer order"; bad = 1 }
    }
    END { exit bad }' && status=0 || status=$?
if [ $status -ne 0 ]; then
  echo "check-layers: includes point up the layer order (cmake/TavraLayers.cmake)" >&2
  exit 1
fi
echo "check-layers: ${#layers[@]} layers, every include points down"
