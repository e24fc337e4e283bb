#!/usr/bin/env bash
# Makes the built program known to the desktop of the current user: its desktop entry (with Exec
# pointing at PROGRAM), its MIME types (".pickup", ".ppref") and its icons, under
# $XDG_DATA_HOME (else ~/.local/share). Only files that changed are written, each through a
# temporary file renamed over the old one; the desktop and MIME caches are brought up to date when
# their tools are installed. Never chooses a default application for any type. Quiet, and never
# fails: a desktop without these tools still starts the program.
# Usage: scripts/install-desktop.sh PROGRAM
set -u
root="$(cd "$(dirname "$0")/.." && pwd)"
program="${1:-}"
case "$program" in
  /*) ;;
  *) exit 0 ;;
esac
# A desktop entry holds one line per key: a path with a line break cannot be written there.
case "$program" in
  *$'\n'*|*$'\r'*) exit 0 ;;
esac
data="${XDG_DATA_HOME:-}"
case "$data" in
  /*) ;;
  *) [ -n "${HOME:-}" ] || exit 0; data="$HOME/.local/share" ;;
esac
resources="$root/resources"

# The program's path as one quoted Exec argument: inside the quotes \ " ` $ take a backslash,
# then the value's own escaping doubles every backslash; % stands for a literal per cent sign.
exec_quoted() {
  local s="$1"
  s="${s//\\/\\\\}"
  s="${s//\"/\\\"}"
  s="${s//\`/\\\`}"
  s="${s//\$/\\\$}"
  s="${s//\\/\\\\}"
  s="${s//%/%%}"
  printf '"%s"' "$s"
}

# Puts the content of FILE at TARGET when it differs; answers 0 when TARGET changed.
put_file() {
  local file="$1" target="$2"
  if [ -f "$target" ] && cmp -s "$file" "$target"; then return 1; fi
  mkdir -p "$(dirname "$target")" || return 1
  local tmp
  tmp="$(mktemp "$(dirname "$target")/.tavra-install.XXXXXX")" || return 1
  if cp "$file" "$tmp" && chmod 0644 "$tmp" && mv -f "$tmp" "$target"; then return 0; fi
  rm -f "$tmp"
  return 1
}

work="$(mktemp -d)" || exit 0
trap 'rm -rf "$work"' EXIT

# The desktop entry, its Exec lines pointing at the program.
quoted="$(exec_quoted "$program")"
entry_changed=0
if [ -f "$resources/desktop/tavra.desktop" ]; then
  while IFS= read -r line || [ -n "$line" ]; do
    case "$line" in
      "Exec=tavra") line="Exec=$quoted" ;;
      "Exec=tavra "*) line="Exec=$quoted ${line#Exec=tavra }" ;;
    esac
    printf '%s\n' "$line"
  done < "$resources/desktop/tavra.desktop" > "$work/tavra.desktop"
  put_file "$work/tavra.desktop" "$data/applications/tavra.desktop" && entry_changed=1
fi

# The MIME types.
mime_changed=0
if [ -f "$resources/mime/tavra.xml" ]; then
  put_file "$resources/mime/tavra.xml" "$data/mime/packages/tavra.xml" && mime_changed=1
  [ -f "$data/mime/mime.cache" ] || mime_changed=1
fi

# The icons, at every size the generator draws.
if [ -d "$resources/icons/hicolor" ]; then
  (cd "$resources/icons" && find hicolor -type f \( -name '*.png' -o -name '*.svg' \)) | while IFS= read -r icon; do
    put_file "$resources/icons/$icon" "$data/icons/$icon" || true
  done
fi

if [ "$mime_changed" = 1 ] && command -v update-mime-database > /dev/null 2>&1; then
  update-mime-database "$data/mime" > /dev/null 2>&1 || true
fi
if command -v update-desktop-database > /dev/null 2>&1; then
  if [ "$entry_changed" = 1 ] || [ ! -f "$data/applications/mimeinfo.cache" ]; then
    update-desktop-database -q "$data/applications" > /dev/null 2>&1 || true
  fi
fi
exit 0
