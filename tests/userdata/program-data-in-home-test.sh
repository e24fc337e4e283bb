#!/usr/bin/env bash
# A suite's cases run for a user whose home holds what ./run.sh leaves there: the program's
# desktop entry, MIME types and icons (scripts/install-desktop.sh) and a settings folder with a
# settings file. They pass, since every test process has a user of its own (tests/support/
# TestMain.cpp) and reads the machine's data through XDG_DATA_DIRS only, and that home is left
# byte for byte as it was.
# Usage: program-data-in-home-test.sh SOURCE_DIR PROGRAM SUITE GTEST_FILTER
set -uo pipefail
source_dir="$1"  # the source tree (its scripts/install-desktop.sh)
program="$2"     # the built program, for the desktop entry's Exec line
suite="$3"       # a test executable
filter="$4"      # its cases to run
fail() { echo "FAIL: $*"; exit 1; }

work=$(mktemp -d) || fail "no temporary folder"
trap 'rm -rf "$work"' EXIT
home="$work/home"
mkdir -p "$home"
export HOME="$home"
export XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" XDG_CACHE_HOME="$home/.cache" \
       XDG_STATE_HOME="$home/.local/state"

"$source_dir/scripts/install-desktop.sh" "$program"
for file in applications/tavra.desktop mime/packages/tavra.xml; do
  [ -f "$XDG_DATA_HOME/$file" ] || fail "scripts/install-desktop.sh wrote no $XDG_DATA_HOME/$file"
done
# With the tool installed the user's MIME database holds the program's types alone: a test that
# read it instead of the system's would find none of the others.
if command -v update-mime-database > /dev/null 2>&1; then
  [ -f "$XDG_DATA_HOME/mime/mime.cache" ] || fail "no user MIME database was made"
fi
settings="$XDG_CONFIG_HOME/com.korvane.tavra4"
mkdir -p "$settings"
printf '\000\000\000\006\003\204' > "$settings/tavra4.pref"  # a store of no settings

# Every name in the home with its kind, size and time, and every file's digest.
snapshot() {
  (cd "$home" && find . -printf '%p %y %s %T@\n' | LC_ALL=C sort && find . -type f -exec sha256sum {} + | LC_ALL=C sort)
}
before=$(snapshot)
out=$("$suite" --gtest_filter="$filter" --gtest_color=no 2>&1)
status=$?
after=$(snapshot)
echo "$out"
[ "$status" -eq 0 ] || fail "$suite --gtest_filter='$filter' exited with $status in a home with the program's data"
if grep -q '^\[==========\] Running 0 tests' <<<"$out"; then fail "no case matches '$filter'"; fi
if [ "$before" != "$after" ]; then
  diff <(echo "$before") <(echo "$after")
  fail "the tests changed the user's home"
fi
echo "ok: $filter"
