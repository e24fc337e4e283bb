// The real program under Xvfb, with a window manager (openbox) and without one, plays a full-screen slide show of
// pictures whose files all carry the execute bit (as on a FAT card): "tavra <folder>" opens the
// folder window; a click on the first cell and the menu bar walked by keyboard to "オプション" /
// "スライドショーを開始" start the show with the default settings (full screen, black background).
// Return pauses it. The first picture is clear on its left half: the screen shows the black
// background there. The pointer in the bottom-right corner brings the controller palette up,
// above the full-screen player and whole on the screen; the window manager's close (Alt+F4) only
// hides it, and it comes back as it was; its "P" picks the slide and its "×" ends
// the show, which writes the pick into the pickup "スライドのピックアップ". A second show ends by
// Ctrl+W (the menu's "閉じる").
// Needs Xvfb, openbox, xdotool, xwininfo, import and compare (ImageMagick); skipped without them or
// without the built program. The screen pictures go to build/screens/slideshow-fullscreen-palette.png
// (openbox) and slideshow-fullscreen-palette-no-wm.png.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <gtest/gtest.h>

#include "support/ProgramRunEnvironment.h"
#include "support/Sandbox.h"
#include "support/XvfbWindowScript.h"

namespace {

const char* const kSlideShowScript = R"SH(
window_titled() {
  xwininfo -root -tree 2>/dev/null | grep -F -- "\"$1" | awk '{print $1}' | head -n 1
}
visible_windows() {
  xwininfo -root -children 2>/dev/null | grep -c '"tavra"' 
}
wait_titled() {
  w=""; i=0
  while [ -z "$w" ] && [ $i -lt 100 ]; do sleep 0.1; i=$((i + 1)); w=$(window_titled "$1"); done
  echo "$w"
}
wm=""
if [ -n "$WITH_WM" ]; then openbox --sm-disable >"$TAVRA_LOG.wm" 2>&1 & wm=$!; sleep 1; fi
"$TAVRA_EXE" "$PICTURES" >"$TAVRA_LOG" 2>&1 &
pid=$!
w=$(wait_window cards)
if [ -z "$w" ]; then echo "NOFOLDER"; kill -KILL $pid; wait $pid; cat "$TAVRA_LOG"; exit 3; fi
echo "FOLDERWIN $w"
# A first start's welcome window stays above the folder window: closed first, as a user would.
s=$(wait_titled "タヴラについて")
# Its button "閉じる" stands at 326, 171 of the window. A click that comes before the window
# takes pointer input (a slow start) is lost: clicked again until the window has gone.
n=0
while [ -n "$s" ] && [ -n "$(window_titled "タヴラについて")" ] && [ $n -lt 5 ]; do
  xdotool mousemove --window "$s" 326 171 click 1
  i=0
  while [ -n "$(window_titled "タヴラについて")" ] && [ $i -lt 30 ]; do sleep 0.1; i=$((i + 1)); done
  n=$((n + 1))
done
echo "SPLASHGONE $([ -z "$(window_titled "タヴラについて")" ] && echo yes || echo no)"
sleep 2
start_show() {
  player=""; n=0
  while [ -z "$player" ] && [ $n -lt 4 ]; do
    xdotool windowactivate --sync "$w" 2>/dev/null; sleep 0.3
    # The first grid cell stands at 287, 165 of the window.
    xdotool mousemove --window "$w" 287 165 click 1; sleep 0.5
    # Alt takes the menu bar; the sixth title is オプション; its fourth enabled row the command.
    # Keys sent before the menu's window has taken the keyboard go elsewhere: the first Down opens
    # it, and the rest wait until it is on the screen.
    before=$(visible_windows)
    xdotool key alt; sleep 0.4
    for i in 1 2 3 4 5; do xdotool key Right; sleep 0.15; done
    xdotool key Down
    j=0
    while [ "$(visible_windows)" -le "$before" ] && [ $j -lt 50 ]; do sleep 0.1; j=$((j + 1)); done
    sleep 0.3
    for i in 1 2 3; do xdotool key Down; sleep 0.2; done
    xdotool key Return
    player=$(wait_titled "タヴラスライドショー")
    n=$((n + 1))
  done
  echo "$player"
}
player=$(start_show)
echo "PLAYER $player"
if [ -z "$player" ]; then kill -KILL $pid; wait $pid; cat "$TAVRA_LOG"; exit 4; fi
sleep 0.5
xdotool key Return
sleep 1.5
xwininfo -id "$player" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print "PLAYERSIZE " w "x" h}'
# The corner zone of the player brings the palette up.
xdotool mousemove 1270 795; sleep 0.3; xdotool mousemove 1275 797
sleep 1.5
palette=$(window_titled "コントローラ")
echo "PALETTE $palette"
if [ -z "$palette" ]; then kill -KILL $pid; wait $pid; cat "$TAVRA_LOG"; exit 5; fi
xwininfo -id "$palette" | awk '/Absolute upper-left X:/ {x=$4} /Absolute upper-left Y:/ {y=$4} /Width:/ {w=$2} /Height:/ {h=$2} /Map State:/ {m=$3} END {print "PALETTEGEOMETRY " x " " y " " w " " h " " m}'
xprop -id "$palette" WM_TRANSIENT_FOR _NET_WM_WINDOW_TYPE _NET_WM_STATE | sed 's/^/PALETTEPROP /'
import -window root "$SHOT"
import -window "$palette" "$SANDBOX/palette-before.png"
# The window manager's close (Alt+F4 on the palette, made active by a click on its body) only
# hides it while the show runs; the corner brings the same palette back, rows and all.
if [ -n "$WITH_WM" ]; then
  xdotool mousemove --window "$palette" 200 5; sleep 0.2; xdotool click 1; sleep 0.3
  xdotool key alt+F4
  sleep 1
  xwininfo -id "$palette" 2>/dev/null | awk '/Map State:/ {print "AFTERCLOSE " $3}'
fi
[ -n "$(window_titled "タヴラスライドショー")" ] && echo "PLAYERSTILL"
xdotool mousemove 640 400; sleep 0.3; xdotool mousemove 1270 795; sleep 0.3; xdotool mousemove 1275 797
sleep 1.5
echo "PALETTE2 $(window_titled "コントローラ")"
import -window "$palette" "$SANDBOX/palette-after.png"
echo "PALETTEDIFF $(compare -metric AE "$SANDBOX/palette-before.png" "$SANDBOX/palette-after.png" null: 2>&1)"
# Pick (P at 142, 81 of the palette), then end (× at 177, 81).
xdotool mousemove --window "$palette" 142 81; sleep 0.3; xdotool click 1
sleep 0.5
xdotool mousemove --window "$palette" 177 81; sleep 0.3; xdotool click 1
i=0
while [ -n "$(window_titled "タヴラスライドショー")" ] && [ $i -lt 50 ]; do sleep 0.1; i=$((i + 1)); done
if [ -z "$(window_titled "タヴラスライドショー")" ]; then echo "ENDED BYPALETTE"; fi
sleep 1
find "$SANDBOX" -name "スライドのピックアップ.pickup" 2>/dev/null | head -n 1 | sed 's/^/PICKUP /'
# A second show, ended by Ctrl+W.
player=$(start_show)
echo "PLAYER2 $player"
if [ -n "$player" ]; then
  sleep 1.5
  xdotool key ctrl+w
  i=0
  while [ -n "$(window_titled "タヴラスライドショー")" ] && [ $i -lt 50 ]; do sleep 0.1; i=$((i + 1)); done
  if [ -z "$(window_titled "タヴラスライドショー")" ]; then echo "ENDED BYCTRLW"; fi
fi
grep -a "スターテス" -r "$SANDBOX" 2>/dev/null | head -n 4 | sed 's/^/STATUSLOG /'
kill -KILL $pid
wait $pid
[ -n "$wm" ] && kill $wm 2>/dev/null
)SH";

// With openbox (full-screen stacking is the window manager's) and without a window manager.
class TavraSlideShowXvfbTest : public ::testing::TestWithParam<bool> {};

TEST_P(TavraSlideShowXvfbTest, AFullScreenShowOfExecutableBitPicturesWithThePaletteClickedAndCtrlW) {
    const bool withWm = GetParam();
    const QString skip = withWm ? XvfbProgramSkipReason({"Xvfb", "openbox", "xdotool", "xwininfo", "import", "compare"})
                                : XvfbProgramSkipReason({"Xvfb", "xdotool", "xwininfo", "import", "compare"});
    if (!skip.isEmpty()) GTEST_SKIP() << skip.toStdString();

    Sandbox box;
    box.MakeFolder(QStringLiteral("home/Desktop"));
    box.MakeFolder(QStringLiteral("cards"));
    // 640 x 400: shown at twice its size, the whole 1280 x 800 screen. Left half clear.
    QImage clear(640, 400, QImage::Format_ARGB32);
    clear.fill(Qt::transparent);
    for (int y = 0; y < 400; ++y)
        for (int x = 320; x < 640; ++x) clear.setPixel(x, y, qRgb(220, 30, 30));
    const QStringList names{QStringLiteral("a-clear.png"), QStringLiteral("b-green.png"), QStringLiteral("c-blue.png")};
    ASSERT_TRUE(clear.save(box.Path(QStringLiteral("cards/") + names[0]), "PNG"));
    QImage green(640, 400, QImage::Format_RGB32);
    green.fill(qRgb(30, 200, 30));
    ASSERT_TRUE(green.save(box.Path(QStringLiteral("cards/") + names[1]), "PNG"));
    QImage blue(640, 400, QImage::Format_RGB32);
    blue.fill(qRgb(30, 30, 200));
    ASSERT_TRUE(blue.save(box.Path(QStringLiteral("cards/") + names[2]), "PNG"));
    for (const QString& name : names)
        ASSERT_TRUE(QFile::setPermissions(box.Path(QStringLiteral("cards/") + name),
                                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                              QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
    QDir().mkpath(QStringLiteral(TAVRA_SCREENS_DIR));
    const QString shot = withWm ? QStringLiteral(TAVRA_SCREENS_DIR "/slideshow-fullscreen-palette.png")
                                : QStringLiteral(TAVRA_SCREENS_DIR "/slideshow-fullscreen-palette-no-wm.png");
    QFile::remove(shot);

    QProcessEnvironment env = ProgramRunEnvironment(box);
    env.insert(QStringLiteral("TAVRA_EXE"), XvfbProgramPath());
    env.insert(QStringLiteral("TAVRA_LOG"), box.Path(QStringLiteral("run.log")));
    env.insert(QStringLiteral("PICTURES"), box.Path(QStringLiteral("cards")));
    env.insert(QStringLiteral("SHOT"), shot);
    env.insert(QStringLiteral("SANDBOX"), box.Root().NativePath());
    if (withWm) env.insert(QStringLiteral("WITH_WM"), QStringLiteral("1"));
    const QString all = RunUnderXvfb(env, QString::fromUtf8(kSlideShowScript), 180000);
    const std::string log = all.toStdString();

    // The folder of executable-bit pictures starts a show, full screen.
    ASSERT_FALSE(XvfbTagged(all, QStringLiteral("PLAYER")).isEmpty()) << log;
    EXPECT_EQ(XvfbTagged(all, QStringLiteral("PLAYERSIZE")), QStringLiteral("1280x800")) << log;
    // The palette is mapped and whole on the screen.
    const QStringList geometry = XvfbTagged(all, QStringLiteral("PALETTEGEOMETRY")).split(QLatin1Char(' '));
    ASSERT_EQ(geometry.size(), 5) << log;
    const int x = geometry[0].toInt(), y = geometry[1].toInt(), w = geometry[2].toInt(), h = geometry[3].toInt();
    EXPECT_EQ(geometry[4], QStringLiteral("IsViewable")) << log;
    EXPECT_GE(x, 0) << log;
    EXPECT_GE(y, 0) << log;
    EXPECT_LE(x + w, 1280) << log;
    EXPECT_LE(y + h, 800) << log;

    // On the screen: the palette above the player (its white body), the clear half of the first
    // slide on the black background, its red half red.
    QImage screen(shot);
    ASSERT_FALSE(screen.isNull()) << log;
    ASSERT_EQ(screen.size(), QSize(1280, 800));
    EXPECT_EQ(QColor(screen.pixel(x + 200, y + 5)), QColor(Qt::white)) << "the palette's body is on top\n" << log;
    EXPECT_EQ(QColor(screen.pixel(300, 300)), QColor(Qt::black)) << "the clear half shows the background\n" << log;
    const QColor red(screen.pixel(900, 300));
    EXPECT_GT(red.red(), 180) << log;
    EXPECT_LT(red.green(), 80) << log;

    // Closed by the window manager, it was hidden, the show went on, and it came back as it was.
    if (withWm) EXPECT_EQ(XvfbTagged(all, QStringLiteral("AFTERCLOSE")), QStringLiteral("IsUnMapped")) << log;
    EXPECT_TRUE(all.contains(QStringLiteral("\nPLAYERSTILL"))) << log;
    EXPECT_EQ(XvfbTagged(all, QStringLiteral("PALETTE2")), XvfbTagged(all, QStringLiteral("PALETTE"))) << log;
    EXPECT_EQ(XvfbTagged(all, QStringLiteral("PALETTEDIFF")), QStringLiteral("0")) << log;

    // The palette's buttons took the clicks: a pick, then the end of the show.
    EXPECT_TRUE(all.contains(QStringLiteral("ENDED BYPALETTE"))) << log;
    const QString pickup = XvfbTagged(all, QStringLiteral("PICKUP"));
    ASSERT_FALSE(pickup.isEmpty()) << log;
    QFile file(pickup);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << log;
    EXPECT_TRUE(file.readAll().contains(QFile::encodeName(box.Path(QStringLiteral("cards/") + names[0])))) << log;

    // Ctrl+W ends the second show.
    ASSERT_FALSE(XvfbTagged(all, QStringLiteral("PLAYER2")).isEmpty()) << log;
    EXPECT_TRUE(all.contains(QStringLiteral("ENDED BYCTRLW"))) << log;
}

INSTANTIATE_TEST_SUITE_P(WindowManager, TavraSlideShowXvfbTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Openbox" : "None"; });

}  // namespace
