#!/usr/bin/env bash
# Prints the CMake arguments of a sanitized build: address (address and undefined behaviour,
# with clang++, and the fuzz targets over the same module objects) or thread. test.sh and
# scripts/run-fuzz.sh configure build-asan/ and build-tsan/ with them.
set -euo pipefail
case "${1:-}" in
  address)
    echo "-DTAVRA_SANITIZE=address -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DTAVRA_FUZZ=ON -DTAVRA_TEST_WHOLE_SUITES=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo" ;;
  thread)
    echo "-DTAVRA_SANITIZE=thread -DTAVRA_TEST_WHOLE_SUITES=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo" ;;
  *)
    echo "sanitizer-args.sh: address or thread, not '${1:-}'" >&2
    exit 2 ;;
esac
