// The real program under Xvfb with its own home, settings and runtime folders: Ctrl+, in a picture
// window opens the preferences window; choosing "小（状態表示なし）" on its picture page lays the open
// picture window out again at once (its tab strip becomes shorter, so the window's picture
// changes); Ctrl+W closes the preferences window; after Ctrl+Q the new tab size is in the
// settings file, and a second run keeps it through its own quit.
// Needs Xvfb, xdotool, xwininfo and import (ImageMagick); skipped without them or without the
// built program. Screen pictures: build/screens/prefswindow-program-*.png.
#include <QColor>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include "settings/AppPref.h"
#include "support/ProgramRunEnvironment.h"
#include "support/Sandbox.h"
#include "support/ScopedEnv.h"
#include "support/XvfbWindowScript.h"
#include "support/ScopedReset.h"

namespace {

const char* const kPrefsScript = R"SH(
titled() { xwininfo -root -tree 2>/dev/null | grep -F -e "\"$1\"" -e "\"$1 — タヴラ\"" | awk '{print $1}' | head -n 1; }
wait_titled() {
  w=""; i=0
  while [ -z "$w" ] && [ $i -lt 200 ]; do sleep 0.1; i=$((i + 1)); w=$(titled "$1"); done
  echo "$w"
}
quit_from() {
  xdotool windowfocus "$1"; sleep 0.3; xdotool key ctrl+q
  i=0
  while kill -0 $pid 2>/dev/null && [ $i -lt 200 ]; do sleep 0.1; i=$((i + 1)); done
  if kill -0 $pid 2>/dev/null; then echo "NOQUIT"; kill $pid; fi
  wait $pid
  echo "EXIT $?"
}
cd "$PICTURES"
"$TAVRA_EXE" photo.png >"$TAVRA_LOG" 2>&1 &
pid=$!
photo=$(wait_window photo.png)
if [ -z "$photo" ]; then echo "NOPHOTO"; kill $pid; wait $pid; cat "$TAVRA_LOG"; exit 3; fi
echo "PHOTOWIN $photo"
sleep 2
import -window "$photo" "$SHOT_BEFORE"
p=""; n=0
while [ -z "$p" ] && [ $n -lt 4 ]; do
  xdotool windowfocus "$photo"; sleep 0.3; xdotool key ctrl+comma
  i=0
  while [ -z "$p" ] && [ $i -lt 30 ]; do sleep 0.1; i=$((i + 1)); p=$(titled "タヴラ環境設定"); done
  n=$((n + 1))
done
echo "PREFSWIN $p"
if [ -z "$p" ]; then kill $pid; wait $pid; cat "$TAVRA_LOG"; exit 4; fi
sleep 1
# The second row of the category list, then the tab-size popup and its second row.
xdotool mousemove --window "$p" 80 54 click 1; sleep 0.5
xdotool mousemove --window "$p" 404 169 click 1; sleep 0.8
xdotool key Down; sleep 0.3; xdotool key Return; sleep 1
import -window root "$SHOT_PREFS"
import -window "$photo" "$SHOT_AFTER"
xdotool windowfocus "$p"; sleep 0.3; xdotool key ctrl+w
i=0
while [ -n "$(titled "タヴラ環境設定")" ] && [ $i -lt 50 ]; do sleep 0.1; i=$((i + 1)); done
if [ -n "$(titled "タヴラ環境設定")" ]; then echo "PREFSAFTER open"; else echo "PREFSAFTER closed"; fi
quit_from "$photo"
"$TAVRA_EXE" photo.png >"$TAVRA_LOG2" 2>&1 &
pid=$!
photo=$(wait_window photo.png)
echo "SECONDWIN $photo"
if [ -z "$photo" ]; then kill $pid; wait $pid; cat "$TAVRA_LOG2"; exit 5; fi
sleep 1
quit_from "$photo"
)SH";

int32_t StoredTabSize(const QString& config) {
    ScopedEnv env;
    env.Set("XDG_CONFIG_HOME", config);
    ScopedReset<&AppPref::ReleaseAppPref> freshStore;
    AppPref::InitAppPref();
    const DictionaryPtr dict = AppPref::AppPref_GetDict(QStringLiteral("Class:PVTPref"));
    return dict && dict->HasKey(QStringLiteral("TabSize")) ? dict->Value(QStringLiteral("TabSize")).Int32Value() : -1;
}

TEST(TavraPrefsWindowXvfbTest, TheTabSizeChosenReachesThePictureWindowAndSurvivesAQuit) {
    const QString skip = XvfbProgramSkipReason({"Xvfb", "xdotool", "xwininfo", "import"});
    if (!skip.isEmpty()) GTEST_SKIP() << skip.toStdString();
    Sandbox box;
    for (const char* sub : {"home/Desktop", "config", "data", "cache", "pictures"}) box.MakeFolder(QString::fromLatin1(sub));
    {
        QImage photo(800, 600, QImage::Format_RGB32);
        photo.fill(QColor(200, 120, 60));
        ASSERT_TRUE(photo.save(box.Path(QStringLiteral("pictures/photo.png"))));
    }
    QDir().mkpath(QStringLiteral(TAVRA_SCREENS_DIR));
    const QString before = QStringLiteral(TAVRA_SCREENS_DIR "/prefswindow-program-picture-before.png");
    const QString after = QStringLiteral(TAVRA_SCREENS_DIR "/prefswindow-program-picture-after.png");
    QProcessEnvironment env = ProgramRunEnvironment(box);
    env.insert(QStringLiteral("TAVRA_EXE"), XvfbProgramPath());
    env.insert(QStringLiteral("TAVRA_LOG"), box.Path(QStringLiteral("run.log")));
    env.insert(QStringLiteral("TAVRA_LOG2"), box.Path(QStringLiteral("run2.log")));
    env.insert(QStringLiteral("PICTURES"), box.Path(QStringLiteral("pictures")));
    env.insert(QStringLiteral("SHOT_BEFORE"), before);
    env.insert(QStringLiteral("SHOT_AFTER"), after);
    env.insert(QStringLiteral("SHOT_PREFS"), QStringLiteral(TAVRA_SCREENS_DIR "/prefswindow-program-picture-page.png"));
    const QString all = RunUnderXvfb(env, QString::fromUtf8(kPrefsScript), 240000);
    const std::string log = all.toStdString();
    auto value = [&all](const QString& tag) { return XvfbTagged(all, tag); };
    EXPECT_FALSE(value(QStringLiteral("PHOTOWIN")).isEmpty()) << log;
    EXPECT_TRUE(value(QStringLiteral("PREFSWIN")).startsWith(QStringLiteral("0x"))) << log;
    EXPECT_EQ(value(QStringLiteral("PREFSAFTER")), QStringLiteral("closed")) << log;
    EXPECT_FALSE(value(QStringLiteral("SECONDWIN")).isEmpty()) << log;
    // The picture window was laid out again while it stayed open.
    const QImage shotBefore(before);
    const QImage shotAfter(after);
    ASSERT_FALSE(shotBefore.isNull()) << log;
    ASSERT_FALSE(shotAfter.isNull()) << log;
    EXPECT_NE(shotBefore, shotAfter) << log;
    // Both runs quit by themselves, and the small tab size stayed in the settings.
    EXPECT_EQ(all.count(QStringLiteral("EXIT 0")), 2) << log;
    EXPECT_EQ(StoredTabSize(box.Path(QStringLiteral("config"))), 1) << log;
}

}  // namespace
