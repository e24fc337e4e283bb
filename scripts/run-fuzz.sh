#!/usr/bin/env bash
# Builds every fuzz target in the address-sanitized tree (build-asan/, or TAVRA_FUZZ_BUILD_DIR:
# clang++, libFuzzer's coverage in the module libraries, address and undefined sanitizers; the
# tree ./test.sh builds with TAVRA_SANITIZE=address) and runs each fuzz_* executable for
# TAVRA_FUZZ_SECONDS seconds (30 by default; as many at once as there are CPUs, or
# TAVRA_FUZZ_JOBS), starting from its seeds in fuzz/corpus/<name without "fuzz_">/. Inputs it
# finds go to a working corpus in the build folder, failures to <build>/fuzz/artifacts/. Exits
# non-zero when a target fails.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${TAVRA_FUZZ_BUILD_DIR:-$root/build-asan}"
seconds="${TAVRA_FUZZ_SECONDS:-30}"

# Configured only when the folder is new, or is not yet the fuzzing tree: a tree test.sh already
# configured (with CI's options) is built as it is.
if ! grep -q '^TAVRA_FUZZ:BOOL=ON' "$build/CMakeCache.txt" 2>/dev/null; then
  TAVRA_BUILD_DIR="$build" TAVRA_CMAKE_ARGS="$("$root/scripts/sanitizer-args.sh" address)" \
    "$root/scripts/configure.sh" --target fuzz_all
else
  cmake --build "$build" --target fuzz_all
fi

artifacts="$build/fuzz/artifacts"
mkdir -p "$artifacts"
# Each libFuzzer process runs on one core: the targets run side by side, TAVRA_FUZZ_JOBS at a
# time (one per CPU by default), each for its full time. Their output is printed whole, one
# target after another.
jobs="${TAVRA_FUZZ_JOBS:-$(nproc)}"
[ "$jobs" -ge 1 ] 2>/dev/null || jobs=1
logs="$build/fuzz/logs"
mkdir -p "$logs"
run_one() {
  local exe="$1" name work seeds
  name="$(basename "$exe")"
  work="$build/fuzz/corpus/$name"
  mkdir -p "$work"
  local dirs=("$work")
  seeds="$root/fuzz/corpus/${name#fuzz_}"
  [ -d "$seeds" ] && dirs+=("$seeds")
  "$exe" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$artifacts/$name-" "${dirs[@]}"
}
# Exit status of each target by process id, as each ends.
declare -A ended=()
reap() {
  local pid="" code=0
  wait -n -p pid || code=$?
  [ -n "$pid" ] && ended[$pid]=$code
}
names=()
pids=()
for exe in "$build"/fuzz/fuzz_*; do
  [ -f "$exe" ] && [ -x "$exe" ] || continue
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do reap; done
  name="$(basename "$exe")"
  run_one "$exe" > "$logs/$name.log" 2>&1 &
  names+=("$name")
  pids+=("$!")
done
if [ ${#names[@]} -eq 0 ]; then
  echo "no fuzz targets found in $build/fuzz" >&2
  exit 1
fi
while [ ${#ended[@]} -lt ${#pids[@]} ]; do reap; done
status=0
for i in "${!names[@]}"; do
  name="${names[$i]}"
  code="${ended[${pids[$i]}]}"
  echo "== $name: ${seconds} s"
  cat "$logs/$name.log"
  if [ "$code" -ne 0 ]; then
    echo "!! $name failed (status $code); the input is in $artifacts/" >&2
    status=1
  fi
done
exit "$status"
