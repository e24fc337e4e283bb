// The real program under Xvfb authors a graphics plug-in through its menus and then runs it: "tavra
// photo.png" opens a white picture; 画像 / プラグイン / "新しいプラグインを作成..." (by keyboard)
// asks for the new folder, where Return takes the suggested "新規プラグイン"; the item editor gets
// three items from the type sheet, one is selected and removed again, and "この設定でプラグインを
// 生成" writes the document; the settings window's "スクリプトを編集" opens the script editor, whose
// script is replaced by a red fill, applied, saved and closed (Ctrl+W); "実行" ends authoring. The
// plug-in is then listed first in the rebuilt plug-in menu, and run from it on the picture.
// The files must hold the two items and the typed script, and the picture must have turned red.
// Needs Xvfb, xdotool, xwininfo and import (ImageMagick); skipped without them or without the
// built program. Screen pictures: build/screens/plugin-authoring-*.png.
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

const char* const kAuthoringScript = R"SH(
size_of() { xwininfo -id "$1" | awk '/Width:/{w=$2} /Height:/{h=$2} END{print w, h}'; }
wait_gone() { i=0; while [ -n "$(window_named "$1")" ] && [ $i -lt 100 ]; do sleep 0.1; i=$((i + 1)); done; }
# Alt takes the picture window's menu bar; the fifth title is 画像, whose last row is プラグイン.
plugin_menu() {
  xdotool windowfocus "$photo"; sleep 0.3
  xdotool key alt; sleep 0.4
  for k in 1 2 3 4; do xdotool key Right; sleep 0.15; done
  xdotool key Down; sleep 0.4; xdotool key Up; sleep 0.3; xdotool key Right; sleep 0.4
}
add_item() {
  xdotool windowfocus "$editor"; sleep 0.2
  xdotool mousemove --window "$editor" 68 254 click 1
  sheet=$(wait_window "名称未設定")
  echo "SHEET $sheet"
  xdotool windowfocus "$sheet"; sleep 0.3
  if [ -n "$2" ]; then import -window root "$2"; fi
  xdotool type --delay 60 "$1"; sleep 0.2; xdotool key Return
  wait_gone "名称未設定"; sleep 0.3
}
cd "$PICTURES"
"$TAVRA_EXE" photo.png >"$TAVRA_LOG" 2>&1 &
pid=$!
photo=$(wait_window photo.png)
if [ -z "$photo" ]; then echo "NOPHOTO"; kill -KILL $pid; wait $pid; cat "$TAVRA_LOG"; exit 3; fi
echo "PHOTOWIN $photo"
sleep 2
plugin_menu
# The plug-in rows are hidden while none is installed: the last but one row creates.
xdotool key Up; sleep 0.2; xdotool key Up; sleep 0.2; xdotool key Return
sleep 2.5
# The save dialog suggests "新規プラグイン" in the library's plug-in folder.
xdotool key Return
editor=$(wait_window "プラグインの設定項目を編集")
echo "EDITOR $editor"
if [ -z "$editor" ]; then import -window root "$SHOTS/plugin-authoring-0-failed.png"; kill -KILL $pid; wait $pid; cat "$TAVRA_LOG"; exit 4; fi
sleep 1
add_item Level
add_item Tint
add_item Mode "$SHOTS/plugin-authoring-2-type-sheet.png"
# The second row of the item list.
xdotool mousemove --window "$editor" 80 112 click 1; sleep 0.5
import -window root "$SHOTS/plugin-authoring-1-item-editor.png"
xdotool mousemove --window "$editor" 170 254 click 1; sleep 0.5
xdotool mousemove --window "$editor" 426 349 click 1
settings=$(wait_window "新規プラグイン")
echo "SETTINGS $settings"
if [ -z "$settings" ]; then kill -KILL $pid; wait $pid; cat "$TAVRA_LOG"; exit 5; fi
sleep 1
set -- $(size_of "$settings"); sh=$2
xdotool mousemove --window "$settings" 75 $((sh - 30)) click 1
code=$(wait_window "スクリプトエディタ")
echo "CODE $code"
if [ -z "$code" ]; then kill -KILL $pid; wait $pid; cat "$TAVRA_LOG"; exit 6; fi
sleep 1
xdotool windowfocus "$code"; sleep 0.3
xdotool key ctrl+a; sleep 0.2; xdotool key Delete; sleep 0.2
xdotool type --delay 40 'ForeColor = RGB(255, 0, 0)'; xdotool key Return
xdotool type --delay 40 'FillRect 0, 0, Width, Height'
sleep 0.5
import -window root "$SHOTS/plugin-authoring-3-script-editor.png"
set -- $(size_of "$code"); cw=$1; ch=$2
# "適用", then "保存" left of it.
xdotool mousemove --window "$code" $((cw - 62)) $((ch - 30)) click 1; sleep 1
xdotool mousemove --window "$code" $((cw - 154)) $((ch - 30)) click 1; sleep 0.5
xdotool windowfocus "$code"; sleep 0.2; xdotool key ctrl+w
wait_gone "スクリプトエディタ"
echo "CODEGONE $(window_named "スクリプトエディタ")"
import -window root "$SHOTS/plugin-authoring-4-settings.png"
# "実行".
xdotool mousemove --window "$settings" 426 $((sh - 30)) click 1
wait_gone "新規プラグイン"
sleep 1
plugin_menu
xdotool key Return
run=$(wait_window "新規プラグイン")
echo "RUN $run"
if [ -n "$run" ]; then
  sleep 1
  set -- $(size_of "$run"); rh=$2
  xdotool mousemove --window "$run" 426 $((rh - 30)) click 1
  sleep 4
fi
import -window "$photo" "$SHOTS/plugin-authoring-5-run.png"
for f in "$LIBRARY"/*/*; do echo "FILE $f"; sed 's/^/LINE /' "$f"; done
kill -KILL $pid
wait $pid
)SH";

TEST(TavraPluginAuthoringXvfbTest, APluginAuthoredThroughTheMenusRunsOnAPicture) {
    const QString skip = XvfbProgramSkipReason({"Xvfb", "xdotool", "xwininfo", "import"});
    if (!skip.isEmpty()) GTEST_SKIP() << skip.toStdString();

    Sandbox box;
    box.MakeFolder(QStringLiteral("home/Desktop"));
    box.MakeFolder(QStringLiteral("pictures"));
    QImage white(400, 300, QImage::Format_RGB32);
    white.fill(Qt::white);
    ASSERT_TRUE(white.save(box.Path(QStringLiteral("pictures/photo.png"))));
    const QString shots = QStringLiteral(TAVRA_SCREENS_DIR);
    QDir().mkpath(shots);

    QProcessEnvironment env = ProgramRunEnvironment(box);
    env.insert(QStringLiteral("TAVRA_EXE"), XvfbProgramPath());
    env.insert(QStringLiteral("TAVRA_LOG"), box.Path(QStringLiteral("run.log")));
    env.insert(QStringLiteral("PICTURES"), box.Path(QStringLiteral("pictures")));
    env.insert(QStringLiteral("LIBRARY"), box.Path(QStringLiteral("data/tavra/TavraLibrary/GraphicsPlugin")));
    env.insert(QStringLiteral("SHOTS"), shots);
    const QString all = RunUnderXvfb(env, QString::fromUtf8(kAuthoringScript), 240000);
    const std::string log = all.toStdString();
    ASSERT_TRUE(all.contains(QStringLiteral("CODE 0x"))) << log;
    EXPECT_TRUE(XvfbTagged(all, QStringLiteral("CODEGONE")).isEmpty()) << log;

    const QString folder = box.Path(QStringLiteral("data/tavra/TavraLibrary/GraphicsPlugin/新規プラグイン/"));
    QFile script(folder + QStringLiteral("script.zus"));
    ASSERT_TRUE(script.open(QIODevice::ReadOnly)) << log;
    EXPECT_EQ(script.readAll(), QByteArray("ForeColor = RGB(255, 0, 0)\nFillRect 0, 0, Width, Height")) << log;
    QFile document(folder + QStringLiteral("pluginsetting.ppref"));
    ASSERT_TRUE(document.open(QIODevice::ReadOnly));
    const QByteArray doc = document.readAll();
    // Three items were added and the second removed.
    EXPECT_TRUE(doc.contains("\nItem(0)=[Level]\n")) << doc.toStdString();
    EXPECT_TRUE(doc.contains("\nItem(1)=[Mode]\n")) << doc.toStdString();
    EXPECT_FALSE(doc.contains("Item(2)")) << doc.toStdString();
    EXPECT_TRUE(doc.contains("\nHasSetting=[True]\n")) << doc.toStdString();

    ASSERT_TRUE(all.contains(QStringLiteral("RUN 0x"))) << log;
    const QImage ran(shots + QStringLiteral("/plugin-authoring-5-run.png"));
    ASSERT_FALSE(ran.isNull());
    int red = 0;
    for (int y = 0; y < ran.height(); ++y)
        for (int x = 0; x < ran.width(); ++x) {
            const QRgb p = ran.pixel(x, y);
            if (qRed(p) > 230 && qGreen(p) < 30 && qBlue(p) < 30) ++red;
        }
    // The picture fills a good part of its window.
    EXPECT_GT(red, 20000) << log;
}

}  // namespace
