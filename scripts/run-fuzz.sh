#!/usr/bin/env bash
# Configures build-fuzz (clang++, libFuzzer, address and undefined sanitizers), builds every fuzz
# target and runs each fuzz_* executable for TAVRA_FUZZ_SECONDS seconds (30 by default), starting
# from its seeds in fuzz/corpus/<name without "fuzz_">/. Inputs it finds go to a working corpus in
# the build folder, failures to build-fuzz/fuzz/artifacts/. Exits non-zero when a target fails.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${TAVRA_FUZZ_BUILD_DIR:-$root/build-fuzz}"
seconds="${TAVRA_FUZZ_SECONDS:-30}"

if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
        -DTAVRA_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
else
  cmake -S "$root" -B "$build" -DTAVRA_FUZZ=ON > /dev/null
fi
cmake --build "$build" --target fuzz_all

artifacts="$build/fuzz/artifacts"
mkdir -p "$artifacts"
status=0
ran=0
for exe in "$build"/fuzz/fuzz_*; do
  [ -f "$exe" ] && [ -x "$exe" ] || continue
  name="$(basename "$exe")"
  work="$build/fuzz/corpus/$name"
  mkdir -p "$work"
  dirs=("$work")
  seeds="$root/fuzz/corpus/${name#fuzz_}"
  [ -d "$seeds" ] && dirs+=("$seeds")
  echo "== $name: ${seconds} s"
  if ! "$exe" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
       -artifact_prefix="$artifacts/$name-" "${dirs[@]}"; then
    echo "!! $name failed; the input is in $artifacts/" >&2
    status=1
  fi
  ran=$((ran + 1))
done
if [ "$ran" -eq 0 ]; then
  echo "no fuzz targets found in $build/fuzz" >&2
  exit 1
fi
exit "$status"
