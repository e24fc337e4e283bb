#!/usr/bin/env bash
# Measures CI as it runs on a small machine: a clean clone of the committed main (HEAD) in a
# temporary folder, `.ci/run` on CPUs 0 and 1 only (override with TAVRA_CI_CPUS), no compiler
# cache (TAVRA_CI_PATCH applies a patch to the clone first). Prints each stage's time and the
# total; the log stays in the folder it names.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cpus="${TAVRA_CI_CPUS:-0,1}"
work="$(mktemp -d "${TMPDIR:-/tmp}/tavra-ci-XXXXXX")"
git clone -q --no-hardlinks "$root" "$work/tavra"
# TAVRA_CI_PATCH=file.patch measures uncommitted changes: the patch is applied to the clone.
if [ -n "${TAVRA_CI_PATCH:-}" ]; then
  git -C "$work/tavra" apply --whitespace=nowarn "$(realpath "$TAVRA_CI_PATCH")"
  echo "applied $TAVRA_CI_PATCH"
fi
# CI finds shared/ beside the clone; copy it when the checkout has one beside it.
[ -d "$root/../shared" ] && cp -r "$root/../shared" "$work/shared"
log="$work/ci.log"
echo "clone in $work/tavra; log in $log; CPUs $cpus"
start=$(date +%s)
status=0
( cd "$work/tavra" && CI=true CCACHE_DISABLE=1 taskset -c "$cpus" bash .ci/run ) > "$log" 2>&1 || status=$?
end=$(date +%s)
grep -E '^== (stage .*: [0-9]+ s|CI done)' "$log" || true
echo "exit $status; .ci/run took $(( (end - start) / 60 )) min $(( (end - start) % 60 )) s on CPUs $cpus"
exit "$status"
