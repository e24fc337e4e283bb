#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the program need, when any is missing.
set -euo pipefail

PACKAGES=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-translations-l10n qt6-multimedia-dev gstreamer1.0-plugins-base gstreamer1.0-plugins-good qt6-image-formats-plugins qt6-svg-dev qt6-pdf-dev
  libgl-dev libmagick++-6.q16-dev libjpeg62-turbo-dev libwebp-dev libxcb1-dev libfontconfig-dev
  libgtest-dev libbenchmark-dev
  fonts-noto-cjk xvfb xauth xdotool x11-utils imagemagick openbox
  desktop-file-utils shared-mime-info libglib2.0-bin
  dbus
  clang libclang-rt-14-dev lld
  chromium
  zlib1g-dev
  poppler-utils
  libimage-exiftool-perl
  qpdf
  liblua5.4-dev lua5.4
  libtracker-sparql-3.0-dev dbus
  fusefat dosfstools
)

# One query for every package (one dpkg-query each cost seconds on every start).
missing=()
declare -A installed=()
while read -r name status; do
  [ "$status" = "installed" ] && installed["$name"]=1
done < <(dpkg-query -W -f='${Package} ${db:Status-Status}\n' "${PACKAGES[@]}" 2>/dev/null || true)
for p in "${PACKAGES[@]}"; do
  [ -n "${installed[$p]:-}" ] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
