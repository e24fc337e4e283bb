#!/usr/bin/env bash
# Screenshots of the file information window (a folder, a photo with its extension hidden) and of
# the quick preview under Xvfb, into build/screens/. Build the program first (target tavra).
set -u
wt="$(cd "$(dirname "$0")/.." && pwd)"
out=$wt/build/screens
mkdir -p "$out"
fx=${TMPDIR:-/tmp}/tavra-screens-fileinfo/fixture
rm -rf "$fx" ${TMPDIR:-/tmp}/tavra-screens-fileinfo/config ${TMPDIR:-/tmp}/tavra-screens-fileinfo/cache ${TMPDIR:-/tmp}/tavra-screens-fileinfo/data
mkdir -p "$fx/写真フォルダ" ${TMPDIR:-/tmp}/tavra-screens-fileinfo/config ${TMPDIR:-/tmp}/tavra-screens-fileinfo/cache ${TMPDIR:-/tmp}/tavra-screens-fileinfo/data
convert -size 1600x1067 gradient:'#3a7bd5-#f4d03f' -fill '#2e8b57' -draw 'ellipse 800,700 500,250 0,360' "$fx/photo.jpg"
convert -size 800x600 plasma:fractal "$fx/写真フォルダ/inner.png" 2>/dev/null || convert -size 800x600 xc:orange "$fx/写真フォルダ/inner.png"
printf 'メモ\n一行目\n' > "$fx/memo.txt"
python3 -c "import os; os.setxattr('$fx/photo.jpg', 'user.tavra.hideext', b'1'); os.setxattr('$fx/photo.jpg', 'user.xdg.comment', 'コメント'.encode())"
export XDG_CONFIG_HOME=${TMPDIR:-/tmp}/tavra-screens-fileinfo/config XDG_CACHE_HOME=${TMPDIR:-/tmp}/tavra-screens-fileinfo/cache XDG_DATA_HOME=${TMPDIR:-/tmp}/tavra-screens-fileinfo/data
export DBUS_SESSION_BUS_ADDRESS=disabled: QT_QPA_PLATFORM=xcb LANG=ja_JP.UTF-8
shot() { sleep "${2:-1.5}"; import -window root "$out/$1"; echo "shot $1"; }
xvfb-run -a -s "-screen 0 1280x800x24" bash -c "
  $wt/build/tavra '$fx' > ${TMPDIR:-/tmp}/tavra-screens-fileinfo/tavra.log 2>&1 &
  pid=\$!
  sleep 6
  w=\$(xdotool search --name 'fixture' | head -n 1)
  echo window \$w
  xdotool windowfocus --sync \$w; sleep 0.5
  xdotool key --clearmodifiers ctrl+i; sleep 2
  $(declare -f shot); out=$out
  shot fileinfo-folder.png
  xdotool mousemove 426 165 click 1; sleep 0.8
  shot fileinfo-window.png
  xdotool windowfocus --sync \$w; sleep 0.3
  xdotool key space
  shot quick-preview.png 3
  kill \$pid
"
