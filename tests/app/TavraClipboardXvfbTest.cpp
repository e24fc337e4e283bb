// The real program under Xvfb on a fresh profile: a picture window copies its picture (Ctrl+C), a
// folder window opens the clipboard window (Ctrl+Alt+C), and the clipboard window's own menu bar
// flips the picture upside down ("画像" > "上下反転") and turns it clockwise ("画像" > "時計回りに
// 回転"); "画像を保存" (Ctrl+S) then saves the clipboard's picture through the save dialog. The
// saved file holds the flipped and turned picture; ImageMagick reads it from outside.
// Screenshots: clipboard-menubar-xvfb.png, the clipboard window with its "画像" menu open;
// clipboard-turned-xvfb.png, the window showing the edited picture.
//
// Windows are found by their titles as the X server shows them ("クリップボード(200px*100px) @ 100%
// — タヴラ"). There is no window manager: a click into a window gives it the focus. The menu's
// places are the window's own (its bar on top: "画像" is the fifth title).
//
// Needs Xvfb, xdotool, xwininfo and ImageMagick (convert, identify, import); without them, or
// without the built program next to the test folders, the test is skipped.
#include <QDir>
#include <QImage>
#include <QProcessEnvironment>
#include <QString>

#include <gtest/gtest.h>

#include "support/ProgramRunEnvironment.h"
#include "support/Sandbox.h"
#include "support/XvfbWindowScript.h"

namespace {

// Prints PHOTO, FOLDER and OPENED <id> for the windows, CLIP <id> once the clipboard window shows
// the copied picture, FLIPPED yes once it shows it upside down, TURNED <id> once it shows the
// turned picture, DIALOG <id> for the save dialog, SAVED <identify's size> or "SAVED none",
// the colour at the saved picture's left and right ends as LEFT / RIGHT, and EXIT. Waits are
// bounded polls.
const char* const kClipboardScript = R"SH(
window_line() { xwininfo -root -tree 2>/dev/null | grep -F -- "\"$1" | grep -F 'タヴラ' | head -n 1; }
wait_line() {
  l=""; i=0
  while [ -z "$l" ] && [ $i -lt 300 ]; do sleep 0.1; i=$((i + 1)); l=$(window_line "$1"); done
  echo "$l" | awk '{print $1}'
}
"$TAVRA_EXE" "$BOX/pics" "$BOX/pics/photo.png" >"$BOX/run.log" 2>&1 &
pid=$!
photo=$(wait_line photo.png); echo "PHOTO $photo"
folder=$(wait_line "pics — "); echo "FOLDER $folder"
if [ -z "$photo" ] || [ -z "$folder" ]; then kill -KILL $pid; wait $pid; exit 3; fi
sleep 1
# Each window is raised before it is clicked (a click raises the window it lands on). The folder
# window (its part that the first start's splash does not cover) opens the clipboard window, which moves beside the picture window; the picture window
# then copies its picture until the clipboard window shows it. Keys are pressed again (a busy
# machine may take a key before the window is ready for it).
clip=""; n=0
while [ -z "$clip" ] && [ $n -lt 5 ]; do
  xdotool windowraise "$folder"; sleep 0.3
  xdotool mousemove --window "$folder" 300 600 click 1; sleep 0.5
  xdotool key ctrl+alt+c
  clip=$(wait_line "クリップボード")
  n=$((n + 1))
done
echo "OPENED $clip"
if [ -z "$clip" ]; then xwininfo -root -tree | grep -F タヴラ; kill -KILL $pid; wait $pid; exit 3; fi
xdotool windowmove "$clip" 760 0; sleep 0.5
shown=""; n=0
while [ -z "$shown" ] && [ $n -lt 5 ]; do
  xdotool windowraise "$photo"; sleep 0.3
  xdotool mousemove --window "$photo" 300 300 click 1; sleep 0.5
  xdotool key ctrl+c
  shown=$(wait_line "クリップボード(200px*100px)")
  n=$((n + 1))
done
echo "CLIP $shown"
if [ -z "$shown" ]; then xwininfo -root -tree | grep -F タヴラ; kill -KILL $pid; wait $pid; exit 3; fi
# The colour the window shows in the upper half of the picture (the canvas under the 24-pixel bar).
upper() { import -window "$clip" png:- 2>/dev/null | convert - -format '%[pixel:p{254,180}]' info: 2>/dev/null; }
xdotool windowraise "$clip"; sleep 0.3
xdotool mousemove --window "$clip" 200 200 click 1; sleep 0.5
# The menu bar: "画像" opens, "上下反転" (its first enabled row) flips, chosen again when the
# window still shows green above after a while; then "時計回りに回転".
flipped=""; n=0
while [ -z "$flipped" ] && [ $n -lt 3 ]; do
  xdotool mousemove --window "$clip" 208 12 click 1; sleep 1.5
  [ $n -eq 0 ] && import -window root "$SCREENS/clipboard-menubar-xvfb.png"
  xdotool mousemove --window "$clip" 245 67 click 1
  i=0
  while [ -z "$flipped" ] && [ $i -lt 50 ]; do
    sleep 0.2; i=$((i + 1))
    [ "$(upper)" = "srgb(255,255,0)" ] && flipped=yes
  done
  n=$((n + 1))
done
echo "FLIPPED $flipped"
xdotool mousemove --window "$clip" 208 12 click 1; sleep 1.5
xdotool mousemove --window "$clip" 265 123 click 1
turned=$(wait_line "クリップボード(100px*200px)"); echo "TURNED $turned"
sleep 0.5
import -window root "$SCREENS/clipboard-turned-xvfb.png"
# Ctrl+S: the save dialog, its name field typed into.
xdotool mousemove --window "$clip" 200 200 click 1; sleep 0.5
xdotool key ctrl+s
dialog=$(wait_line "名前を付けて保存"); echo "DIALOG $dialog"
if [ -n "$dialog" ]; then
  sleep 0.5
  xdotool mousemove --window "$dialog" 322 364 click 1; sleep 0.3
  xdotool key ctrl+a
  xdotool type --delay 20 "$BOX/out/clip.png"
  sleep 0.3
  xdotool key Return
fi
i=0
while [ ! -s "$BOX/out/clip.png" ] && [ $i -lt 100 ]; do sleep 0.1; i=$((i + 1)); done
sleep 0.5
if [ -s "$BOX/out/clip.png" ]; then
  echo "SAVED $(identify -format '%wx%h' "$BOX/out/clip.png")"
  echo "LEFT $(convert "$BOX/out/clip.png" -format '%[pixel:p{5,100}]' info:)"
  echo "RIGHT $(convert "$BOX/out/clip.png" -format '%[pixel:p{94,100}]' info:)"
else
  echo "SAVED none"
fi
kill -KILL $pid
wait $pid
echo "EXIT $?"
)SH";

TEST(TavraClipboardXvfbTest, ItsMenuBarFlipsAndTurnsTheClipboardAndItsSaveWritesTheResult) {
    const QString skip = XvfbProgramSkipReason({"Xvfb", "xdotool", "xwininfo", "import", "identify", "convert"});
    if (!skip.isEmpty()) GTEST_SKIP() << skip.toStdString();

    Sandbox box;
    box.MakeFolder(QStringLiteral("home/Desktop"));
    box.MakeFolder(QStringLiteral("pics"));
    box.MakeFolder(QStringLiteral("out"));
    // 200 x 100: green above, yellow below. Upside down and then a clockwise quarter turn (the
    // top row goes to the right) give 100 x 200 with green on the left and yellow on the right.
    QImage photo(200, 100, QImage::Format_RGB32);
    photo.fill(QColor(0, 255, 0));
    for (int y = 50; y < 100; ++y)
        for (int x = 0; x < 200; ++x) photo.setPixel(x, y, qRgb(255, 255, 0));
    ASSERT_TRUE(photo.save(box.Path(QStringLiteral("pics/photo.png"))));

    QProcessEnvironment env = ProgramRunEnvironment(box);
    env.insert(QStringLiteral("TAVRA_EXE"), XvfbProgramPath());
    env.insert(QStringLiteral("BOX"), box.Path(QString()).chopped(1));
    QDir().mkpath(QStringLiteral(TAVRA_SCREENS_DIR));
    env.insert(QStringLiteral("SCREENS"), QStringLiteral(TAVRA_SCREENS_DIR));
    const QString out = RunUnderXvfb(env, QString::fromUtf8(kClipboardScript), 240000);
    const std::string log = out.toStdString() + "\n" + box.Read(QStringLiteral("run.log")).toStdString();
    auto value = [&out](const char* tag) { return XvfbTagged(out, QString::fromLatin1(tag)); };

    ASSERT_FALSE(value("OPENED").isEmpty()) << "Ctrl+Alt+C opens the clipboard window\n" << log;
    ASSERT_EQ(value("CLIP"), value("OPENED")) << "the clipboard window shows the copied picture\n" << log;
    EXPECT_EQ(value("FLIPPED"), QStringLiteral("yes")) << "the flip from its menu bar reached the clipboard\n" << log;
    EXPECT_EQ(value("TURNED"), value("CLIP")) << "the turn from its menu bar reached the clipboard\n" << log;
    ASSERT_FALSE(value("DIALOG").isEmpty()) << "Ctrl+S shows the save dialog\n" << log;
    ASSERT_EQ(value("SAVED"), QStringLiteral("100x200")) << log;
    EXPECT_EQ(value("LEFT"), QStringLiteral("srgb(0,255,0)")) << log;
    EXPECT_EQ(value("RIGHT"), QStringLiteral("srgb(255,255,0)")) << "flipped before the turn: yellow on the right\n" << log;
    const QImage saved(box.Path(QStringLiteral("out/clip.png")));
    ASSERT_EQ(saved.size(), QSize(100, 200));
    EXPECT_EQ(saved.pixelColor(5, 100), QColor(0, 255, 0));
    EXPECT_EQ(saved.pixelColor(94, 100), QColor(255, 255, 0));
}

}  // namespace
