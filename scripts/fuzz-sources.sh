#!/usr/bin/env bash
# Writes fuzz/FuzzSources.cmake: the sources the fuzz targets link, and nothing else, so that the
# fuzz build compiles only the readers it fuzzes and what they call. It links each fuzz/fuzz_*.cpp
# against the module libraries of a plain build without unity batches (build-fuzz-sources/, or
# TAVRA_BUILD_DIR) and keeps the archive members the linker took. Run it after a reader starts using another source (the fuzz build's
# link error says so).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${TAVRA_BUILD_DIR:-$root/build-fuzz-sources}"
modules=(renamer fileinfo coreimage picedit commands controls style tasks model settings foundation imaging platform framework)
TAVRA_BUILD_DIR="$build" TAVRA_CMAKE_ARGS="-DTAVRA_UNITY=OFF" "$root/scripts/configure.sh" --target $(printf 'tavra_%s ' "${modules[@]}") > /dev/null

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
flags=(-std=c++20 -fPIC -I"$root/src" $(pkg-config --cflags Qt6Core Qt6Gui Qt6Widgets))
libs=()
for m in "${modules[@]}"; do libs+=("$build/src/$m/libtavra_$m.a"); done
libs+=($(pkg-config --libs Qt6Core Qt6Gui Qt6Widgets Qt6Network Qt6DBus) -ljpeg -lwebp -lz)
printf '#include <cstddef>\n#include <cstdint>\nextern "C" int LLVMFuzzerTestOneInput(const uint8_t*, size_t);\nint main() { return LLVMFuzzerTestOneInput(nullptr, 0); }\n' > "$work/main.cpp"
g++ "${flags[@]}" -c "$work/main.cpp" -o "$work/main.o"

members="$work/members.txt"
: > "$members"
# Targets that stand alone (fuzz/CMakeLists.txt gives them their own sources) take nothing here.
standalone=" fuzz_jpegreduced fuzz_vercheck "
for src in "$root"/fuzz/fuzz_*.cpp; do
  name="$(basename "$src" .cpp)"
  [[ "$standalone" == *" $name "* ]] && continue
  g++ "${flags[@]}" -c "$src" -o "$work/$name.o"
  g++ "$work/main.o" "$work/$name.o" -Wl,-Map="$work/$name.map" "${libs[@]}" -o "$work/$name"
  grep -oE 'libtavra_[a-z]+\.a\([A-Za-z0-9_.]+\.cpp\.o\)' "$work/$name.map" >> "$members" || true
done

# The undefined-behaviour sanitizer's type checks reach the type information of classes whose
# virtual functions the plain link never needed.
extra=(src/foundation/KiriCallback.cpp)

out="$root/fuzz/FuzzSources.cmake"
{
  echo "# Written by scripts/fuzz-sources.sh: the sources the fuzz targets link (do not edit by hand)."
  echo "set(TAVRA_FUZZ_SOURCES"
  {
    sort -u "$members" | sed -E 's/libtavra_([a-z]+)\.a\((.*)\.o\)/\1 \2/' | while read -r module file; do
      (cd "$root" && find "src/$module" -name "$file" | sed 's/^/  /')
    done
    printf '  %s\n' "${extra[@]}"
  } | sort -u
  echo ")"
} > "$out"
echo "wrote $out ($(grep -c '^  src/' "$out") sources)"
