#!/usr/bin/env bash
# Sets up what is missing, builds everything and runs every test with ctest (one process per
# test case, so the report names each case). Extra arguments go to ctest.
#
# TAVRA_SANITIZE=address (address and undefined behaviour) or thread builds the tests with that
# sanitizer in build-asan/ or build-tsan/ (optimised at -O1, with line tables; the address build
# with clang++, and with the fuzz targets of scripts/run-fuzz.sh) and runs each test executable
# once: a failure is named by GoogleTest's output. TAVRA_TEST_SUITES="tasks model"
# builds and runs only those suites (the folder names under tests/).
set -euo pipefail
root="$(cd "$(dirname "$0")" && pwd)"
"$root/scripts/ensure-deps.sh"

sanitize="${TAVRA_SANITIZE:-}"
suites="${TAVRA_TEST_SUITES:-}"
targets=()
jobs="$(nproc)"
ctest_args=(--output-on-failure)
if [ -n "$suites" ]; then
  # A suite is built once both its tests and its module have sources (as tests/CMakeLists.txt
  # decides; the plug-in's sources are in plugin/); a listed suite still being written is skipped.
  present=()
  for s in $suites; do
    if [ -n "$(find "$root/tests/$s" -name '*.cpp' -print -quit 2>/dev/null)" ] \
       && [ -n "$(find "$root/src/$s" "$root/$s" -maxdepth 3 -name '*.cpp' -print -quit 2>/dev/null)" ]; then
      present+=("$s")
    else
      echo "test.sh: no tests or no sources for suite '$s'; skipped" >&2
    fi
  done
  if [ ${#present[@]} -eq 0 ]; then
    echo "test.sh: none of the suites '$suites' exists" >&2
    exit 0
  fi
  for s in "${present[@]}"; do targets+=("tests_$s"); done
  ctest_args+=(-L "^($(IFS='|'; echo "${present[*]}"))\$")
fi

export QT_QPA_PLATFORM=offscreen
case "$sanitize" in
  "")
    "$root/scripts/configure.sh" ${targets[@]:+--target "${targets[@]}"}
    build="${TAVRA_BUILD_DIR:-$root/build}"
    ;;
  address|thread)
    build="${TAVRA_BUILD_DIR:-$root/build-${sanitize:0:1}san}"
    TAVRA_BUILD_DIR="$build" \
    TAVRA_CMAKE_ARGS="$("$root/scripts/sanitizer-args.sh" "$sanitize") ${TAVRA_CMAKE_ARGS:-}" \
      "$root/scripts/configure.sh" ${targets[@]:+--target "${targets[@]}"}
    # Qt and fontconfig keep caches for the life of the process; leak reports there are noise.
    export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}"
    export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
    # Qt's uninstrumented internals are suppressed narrowly in .ci/tsan.supp. QProcess starts its
    # child with a clone that shares the parent's memory until the exec, so ThreadSanitizer's
    # after-fork state reaches the parent: without die_after_fork=0 the test process would die at
    # its next new thread after any tool a test runs. (Tests that start a tool skip themselves
    # under the sanitizer all the same: it loses the order of later threads after such a child.)
    export TSAN_OPTIONS="${TSAN_OPTIONS:-suppressions=$root/.ci/tsan.supp:halt_on_error=1:second_deadlock_stack=1:history_size=4:die_after_fork=0}"
    # Two suites more than CPUs: the two shards of the Xvfb suite that run at a time (ctest's
    # "waiting" resource) mostly wait for the program.
    if [ "$sanitize" = address ]; then
      jobs=$(( jobs + 2 ))
      ctest_args+=(--resource-spec-file "$root/tests/ctest-resources.json")
    fi
    ;;
  *)
    echo "TAVRA_SANITIZE is address or thread, not '$sanitize'" >&2
    exit 2
    ;;
esac
ctest --test-dir "$build" -j "$jobs" "${ctest_args[@]}" "$@"
