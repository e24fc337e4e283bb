#!/usr/bin/env bash
# The layer check against small trees with one planted include each: an include that points up
# fails and names its file and line; includes down the order, of the file's own module, of the
# program's entry and of headers that belong to no module pass.
set -uo pipefail
check="$1"      # scripts/check-layers.sh
layers="$2"     # cmake/TavraLayers.cmake
failures=0
plant() {  # plant NAME EXPECTED_EXIT FILE INCLUDE [EXPECTED_TEXT]
  local name="$1" expected="$2" file="$3" include="$4" text="${5:-}"
  local tree out status
  tree=$(mktemp -d)
  mkdir -p "$tree/cmake" "$tree/src/model" "$tree/src/app" "$(dirname "$tree/$file")"
  cp "$layers" "$tree/cmake/"
  printf '#include "model/Other.h"\n#include <vector>\n' > "$tree/src/app/Fine.cpp"
  printf '// first line\n#include %s\n' "$include" > "$tree/$file"
  out=$("$check" "$tree" 2>&1); status=$?
  if [ "$status" -ne "$expected" ]; then
    echo "FAIL $name: exit $status, expected $expected"; echo "$out"; failures=$((failures + 1))
  elif [ -n "$text" ] && ! grep -qF -- "$tree/$file:2: $text" <<<"$out"; then
    echo "FAIL $name: no line '$file:2: $text' in:"; echo "$out"; failures=$((failures + 1))
  else
    echo "ok $name"
  fi
  rm -rf "$tree"
}
plant "an upward include"       1 src/model/Up.cpp      '"tasks/Task.h"'    "model includes tasks, which is above it in the layer order"
plant "the top module upward"   1 src/framework/Up.h    '"app/App.h"'       "framework includes app, which is above it in the layer order"
plant "a folder not declared"   1 src/newthing/X.cpp    '"model/A.h"'       "src/newthing is not a module of cmake/TavraLayers.cmake"
plant "a downward include"      0 src/app/Down.cpp      '"framework/Variant.h"'
plant "the module's own header" 0 src/model/Own.cpp     '"model/Own.h"'
plant "the program's entry"     0 src/main.cpp          '"app/App.h"'
plant "a header of no module"   0 src/model/Qt.cpp      '"QtCore/QString"'
plant "a system include"        0 src/model/Sys.cpp     '<app/App.h>'
[ "$failures" -eq 0 ]
