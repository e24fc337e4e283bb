// The real program under Xvfb blurs a selection through the Core Image dialog: "tavra photo.jpg"
// opens the picture window; a selection is dragged; the picture menu's "ぼかし..." is chosen with
// the keyboard (Alt takes the menu bar, the fifth title is 画像); the dialog's slider is dragged;
// the live preview must cover the selection only; OK filters the picture; Ctrl+Z brings it back.
// A screen picture is taken at each stage (build/screens/ci-blur-*.png) and the checks read them:
// a point inside the selection changes with the preview and the edit and comes back with the undo,
// a point outside never changes.
//
// Needs Xvfb, xdotool, xwininfo and import (ImageMagick); without them, or without the built
// program next to the test folders, the test is skipped.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <gtest/gtest.h>

#include <cstdlib>

#include "support/ExifJpeg.h"
#include "support/ProgramRunEnvironment.h"
#include "support/Sandbox.h"
#include "support/XvfbWindowScript.h"

namespace {

// Prints PHOTOWIN <id>, ORIGIN <x> <y> (the window's content on the screen), BLURWIN <id>,
// DIALOG <x> <y> <w> <h>, and takes the shots. Waits are bounded polls.
const char* const kBlurScript = R"SH(
photo_line() {
  xwininfo -root -tree 2>/dev/null | grep -F -- '"photo.jpg' | grep -F 'タヴラ' | head -n 1
}
origin_of() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} /Width:/ {w=$2} /Height:/ {h=$2} END {print x, y, w, h}'
}
cd "$PICTURES"
"$TAVRA_EXE" photo.jpg >"$TAVRA_LOG" 2>&1 &
pid=$!
line=""; i=0
while [ -z "$line" ] && [ $i -lt 300 ]; do sleep 0.1; i=$((i + 1)); line=$(photo_line); done
w=$(echo "$line" | awk '{print $1}')
if [ -z "$w" ]; then echo "NOPHOTO"; kill -KILL $pid; wait $pid; cat "$TAVRA_LOG"; exit 3; fi
echo "PHOTOWIN $w"
sleep 1.5
echo "ORIGIN $(origin_of "$w")"
xdotool mousemove --window "$w" 120 160 mousedown 1
xdotool mousemove --window "$w" 200 220
xdotool mousemove --window "$w" 300 300 mouseup 1
sleep 0.7
import -window root "$SHOTS/ci-blur-1-selection.png"
dialog=""; n=0
while [ -z "$dialog" ] && [ $n -lt 4 ]; do
  xdotool key alt; sleep 0.4
  for k in 1 2 3 4; do xdotool key Right; sleep 0.15; done
  xdotool key Down; sleep 0.4
  # The rows before it that are enabled with a selection: the flips, the turns, the rotation, the
  # resize, the crop and the four colour adjustments.
  for k in 1 2 3 4 5 6 7 8 9 10 11; do xdotool key Down; sleep 0.08; done
  xdotool key Return
  j=0
  while [ -z "$dialog" ] && [ $j -lt 40 ]; do sleep 0.1; j=$((j + 1)); dialog=$(window_named "ぼかし"); done
  if [ -z "$dialog" ]; then
    other=$(xwininfo -root -tree 2>/dev/null | grep -F 'タヴラ' | grep -v -F 'photo.jpg' | head -n 1)
    echo "OTHER $other"
    xdotool key Escape; sleep 0.3
  fi
  n=$((n + 1))
done
echo "BLURWIN $dialog"
if [ -z "$dialog" ]; then import -window root "$SHOTS/ci-blur-nodialog.png"; kill -KILL $pid; wait $pid; cat "$TAVRA_LOG"; exit 4; fi
sleep 1
echo "DIALOG $(origin_of "$dialog")"
import -window root "$SHOTS/ci-blur-2-dialog.png"
# The radius slider (76, 35, 269 × 23 in the dialog) from its handle at radius 10 to about 45.
xdotool mousemove --window "$dialog" 103 46 mousedown 1
sleep 0.2
xdotool mousemove --window "$dialog" 160 46
sleep 0.2
xdotool mousemove --window "$dialog" 196 46 mouseup 1
sleep 1.5
import -window root "$SHOTS/ci-blur-3-preview.png"
xdotool key Return
sleep 3
import -window root "$SHOTS/ci-blur-4-filtered.png"
# Without a window manager the focus does not come back to the picture window by itself.
xdotool mousemove --window "$w" 600 500 click 1
sleep 0.5
xdotool key ctrl+z
sleep 2
import -window root "$SHOTS/ci-blur-5-undone.png"
kill -KILL $pid
wait $pid
)SH";

QStringList Tagged(const QString& all, const QString& tag) {
    QStringList values;
    for (const QString& line : all.split(QLatin1Char('\n')))
        if (line.startsWith(tag + QLatin1Char(' '))) values << line.mid(tag.size() + 1).trimmed();
    return values;
}

TEST(TavraCoreImageXvfbTest, ABlurPreviewedOverTheSelectionAppliedAndUndone) {
    const QString skip = XvfbProgramSkipReason({"Xvfb", "xdotool", "xwininfo", "import"});
    if (!skip.isEmpty()) GTEST_SKIP() << skip.toStdString();

    Sandbox box;
    box.MakeFolder(QStringLiteral("home/Desktop"));
    box.MakeFolder(QStringLiteral("pictures"));
    // Fine stripes: a blur turns them grey at once.
    QImage picture(800, 600, QImage::Format_RGB32);
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x) picture.setPixel(x, y, ((x / 3 + y / 3) % 2) ? qRgb(250, 240, 30) : qRgb(20, 40, 170));
    {
        QFile file(box.Path(QStringLiteral("pictures/photo.jpg")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(exifjpeg::Jpeg(picture, QByteArrayLiteral("TavraCam"), 1));
    }
    const QString shots = QStringLiteral(TAVRA_SCREENS_DIR);
    QDir().mkpath(shots);

    QProcessEnvironment env = ProgramRunEnvironment(box);
    env.insert(QStringLiteral("TAVRA_EXE"), XvfbProgramPath());
    env.insert(QStringLiteral("TAVRA_LOG"), box.Path(QStringLiteral("run.log")));
    env.insert(QStringLiteral("PICTURES"), box.Path(QStringLiteral("pictures")));
    env.insert(QStringLiteral("SHOTS"), shots);
    const QString all = RunUnderXvfb(env, QString::fromUtf8(kBlurScript), 180000);
    const std::string log = all.toStdString();
    ASSERT_FALSE(Tagged(all, QStringLiteral("BLURWIN")).value(0).isEmpty()) << log;
    const QStringList origin = Tagged(all, QStringLiteral("ORIGIN")).value(0).split(QLatin1Char(' '));
    const QStringList dialog = Tagged(all, QStringLiteral("DIALOG")).value(0).split(QLatin1Char(' '));
    ASSERT_EQ(origin.size(), 4) << log;
    ASSERT_EQ(dialog.size(), 4) << log;
    const QPoint o(origin[0].toInt(), origin[1].toInt());
    const QRect dialogRect(dialog[0].toInt(), dialog[1].toInt(), dialog[2].toInt(), dialog[3].toInt());

    const auto shot = [&](const char* name) { return QImage(shots + QLatin1Char('/') + QLatin1String(name)); };
    const QImage selected = shot("ci-blur-1-selection.png"), preview = shot("ci-blur-3-preview.png"),
                 filtered = shot("ci-blur-4-filtered.png"), undone = shot("ci-blur-5-undone.png");
    ASSERT_FALSE(selected.isNull());
    ASSERT_FALSE(preview.isNull());
    ASSERT_FALSE(filtered.isNull());
    ASSERT_FALSE(undone.isNull());
    // The spread of a small square around a point: stripes spread far, a blur little.
    const auto spread = [](const QImage& img, QPoint p) {
        int lo = 255, hi = 0;
        for (int dy = -4; dy <= 4; ++dy)
            for (int dx = -4; dx <= 4; ++dx) {
                const int g = qGray(img.pixel(p.x() + dx, p.y() + dy));
                lo = std::min(lo, g);
                hi = std::max(hi, g);
            }
        return hi - lo;
    };
    // Inside the selection (window 120..300, 160..300) and outside it, away from the dialog.
    QPoint inside = o + QPoint(150, 190), outside = o + QPoint(150, 400);
    for (const QPoint& p : {o + QPoint(150, 190), o + QPoint(270, 190), o + QPoint(150, 280), o + QPoint(270, 280)})
        if (!dialogRect.adjusted(-6, -6, 6, 6).contains(p)) inside = p;
    for (const QPoint& p : {o + QPoint(150, 400), o + QPoint(60, 100), o + QPoint(500, 120), o + QPoint(60, 450)})
        if (!dialogRect.adjusted(-6, -6, 6, 6).contains(p)) outside = p;
    ASSERT_FALSE(dialogRect.adjusted(-6, -6, 6, 6).contains(inside)) << log;
    EXPECT_GT(spread(selected, inside), 60) << "stripes before the dialog";
    EXPECT_LT(spread(preview, inside), 25) << "the preview blurs the selection";
    EXPECT_GT(spread(preview, outside), 60) << "and nothing else";
    EXPECT_LT(spread(filtered, inside), 25) << "OK filters the selection";
    EXPECT_GT(spread(filtered, outside), 60);
    EXPECT_GT(spread(undone, inside), 60) << "Ctrl+Z brings the stripes back";
}

}  // namespace
