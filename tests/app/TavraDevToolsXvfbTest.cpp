// The real program under Xvfb with its own home, settings and runtime folders: the Option menu of a
// picture window hides the developer items, and shows them when Alt is held as it opens; the
// developer hub ("デバッグメニュー") and the object monitor ("メモリ監視") open from those items, and
// the monitor, updated at once, lists the program's own live objects by class.
// Needs Xvfb, xdotool, xwininfo and import (ImageMagick); skipped without them or without the
// built program. Screen pictures: build/screens/devtools-program-*.png.
#include <QColor>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include "support/ProgramRunEnvironment.h"
#include "support/Sandbox.h"
#include "support/XvfbWindowScript.h"

namespace {

// With no window manager the picture window sits at the screen's origin, its menu bar on top:
// "オプション" at (268, 12). The open menu's rows are 27 pixels apart from y 38.
const char* const kDevToolsScript = R"SH(
titled() { xwininfo -root -tree 2>/dev/null | grep -F -e "\"$1 — タヴラ\"" | awk '{print $1}' | head -n 1; }
wait_titled() {
  w=""; i=0
  while [ -z "$w" ] && [ $i -lt 50 ]; do sleep 0.1; i=$((i + 1)); w=$(titled "$1"); done
  echo "$w"
}
open_option_menu() {
  xdotool windowfocus "$photo"; sleep 0.3
  xdotool mousemove --window "$photo" 268 12; sleep 0.2
  if [ "$1" = alt ]; then xdotool keydown alt; sleep 0.3; fi
  xdotool click 1; sleep 0.8
  if [ "$1" = alt ]; then xdotool keyup alt; fi
  sleep 0.5
}
cd "$PICTURES"
"$TAVRA_EXE" photo.png >"$TAVRA_LOG" 2>&1 &
pid=$!
photo=$(wait_window photo.png)
if [ -z "$photo" ]; then echo "NOPHOTO"; kill $pid; wait $pid; cat "$TAVRA_LOG"; exit 3; fi
echo "PHOTOWIN $photo"
sleep 2
open_option_menu plain
import -window root "$SHOT_PLAIN"
xdotool key Escape; sleep 0.5
open_option_menu alt
import -window root "$SHOT_ALT"
# "デバッグツールを開く", the tenth row.
xdotool mousemove --window "$photo" 320 205 click 1
hub=$(wait_titled "デバッグメニュー")
echo "HUB $hub"
# Out of the menu bar's way: without a window manager new windows open at the origin too.
if [ -n "$hub" ]; then xdotool windowmove "$hub" 740 300; sleep 0.5; fi
open_option_menu alt
# "オブジェクト監視ウインドウを表示", two rows below.
xdotool mousemove --window "$photo" 320 259 click 1
monitor=$(wait_titled "メモリ監視")
echo "MONITOR $monitor"
if [ -n "$monitor" ]; then
  sleep 0.5
  # "今すぐ更新".
  xdotool mousemove --window "$monitor" 445 265 click 1; sleep 1.5
  import -window "$monitor" "$SHOT_MONITOR"
fi
kill $pid; wait $pid
)SH";

// Pixels of the list's rows (right of the graph, below the header) dark enough to be text.
int TextPixelsOfTheList(const QImage& monitor) {
    int dark = 0;
    for (int y = 52; y < std::min(monitor.height(), 225); ++y)
        for (int x = 238; x < std::min(monitor.width(), 480); ++x)
            if (qGray(monitor.pixel(x, y)) < 96) ++dark;
    return dark;
}

TEST(TavraDevToolsXvfbTest, AltShowsTheDeveloperItemsAndTheMonitorListsTheProgramsObjects) {
    const QString skip = XvfbProgramSkipReason({"Xvfb", "xdotool", "xwininfo", "import"});
    if (!skip.isEmpty()) GTEST_SKIP() << skip.toStdString();
    Sandbox box;
    for (const char* sub : {"home/Desktop", "config", "data", "cache", "pictures"}) box.MakeFolder(QString::fromLatin1(sub));
    {
        QImage photo(800, 600, QImage::Format_RGB32);
        photo.fill(QColor(255, 165, 0));
        ASSERT_TRUE(photo.save(box.Path(QStringLiteral("pictures/photo.png"))));
    }
    QDir().mkpath(QStringLiteral(TAVRA_SCREENS_DIR));
    const QString plain = QStringLiteral(TAVRA_SCREENS_DIR "/devtools-program-menu.png");
    const QString alt = QStringLiteral(TAVRA_SCREENS_DIR "/devtools-program-menu-alt.png");
    const QString monitorShot = QStringLiteral(TAVRA_SCREENS_DIR "/devtools-program-monitor.png");
    for (const QString& shot : {plain, alt, monitorShot}) QFile::remove(shot);
    QProcessEnvironment env = ProgramRunEnvironment(box);
    env.insert(QStringLiteral("TAVRA_EXE"), XvfbProgramPath());
    env.insert(QStringLiteral("TAVRA_LOG"), box.Path(QStringLiteral("run.log")));
    env.insert(QStringLiteral("PICTURES"), box.Path(QStringLiteral("pictures")));
    env.insert(QStringLiteral("SHOT_PLAIN"), plain);
    env.insert(QStringLiteral("SHOT_ALT"), alt);
    env.insert(QStringLiteral("SHOT_MONITOR"), monitorShot);
    const QString all = RunUnderXvfb(env, QString::fromUtf8(kDevToolsScript), 180000);
    const std::string log = all.toStdString();
    auto value = [&all](const QString& tag) { return XvfbTagged(all, tag); };
    ASSERT_FALSE(value(QStringLiteral("PHOTOWIN")).isEmpty()) << log;
    // The developer rows lie below "開発ツール" (y 178): the picture shows there without Alt, the
    // menu with it.
    const QImage menuPlain(plain);
    const QImage menuAlt(alt);
    ASSERT_FALSE(menuPlain.isNull()) << log;
    ASSERT_FALSE(menuAlt.isNull()) << log;
    const QPoint developerRow(450, 286);
    EXPECT_EQ(QColor(menuPlain.pixel(developerRow)), QColor(255, 165, 0)) << "developer items shown without Alt\n" << log;
    EXPECT_NE(QColor(menuAlt.pixel(developerRow)), QColor(255, 165, 0)) << "developer items hidden with Alt\n" << log;
    EXPECT_TRUE(value(QStringLiteral("HUB")).startsWith(QStringLiteral("0x"))) << log;
    EXPECT_TRUE(value(QStringLiteral("MONITOR")).startsWith(QStringLiteral("0x"))) << log;
    const QImage monitor(monitorShot);
    ASSERT_FALSE(monitor.isNull()) << log;
    // A dozen classes or so, each row with its name, count and change.
    EXPECT_GT(TextPixelsOfTheList(monitor), 1500) << log;
}

}  // namespace
