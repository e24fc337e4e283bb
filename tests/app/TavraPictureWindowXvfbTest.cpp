// The real program under Xvfb with its own home, settings and runtime folders shows pictures in
// its picture window: "tavra photo.png" opens one titled with the picture's name; a second
// "tavra other.png" hands its picture to the running program, which shows it in the same window;
// a picture opened from a folder window (selected by a click, shown alone by Ctrl+Down, handed on
// by a second Ctrl+Down) shows there as well.
// Windows are found by their titles as the X server shows them ("photo.png — タヴラ").
//
// Needs Xvfb, xdotool and xwininfo; without them, or without the built program next to the
// test folders, the test is skipped.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QStringList>

#include <gtest/gtest.h>

#include "support/ProgramRunEnvironment.h"
#include "support/Sandbox.h"
#include "support/XvfbWindowScript.h"

namespace {

// Waits are bounded polls. Prints PHOTOWIN, PHOTOSIZE w h (the picture window's size), SECOND
// <status>, OTHERWIN, FOLDERWIN and INSIDEWIN.
const char* const kPictureWindowScript = R"SH(
cd "$PICTURES"
"$TAVRA_EXE" photo.png >"$TAVRA_LOG" 2>&1 &
pid=$!
photo=$(wait_window photo.png)
if [ -z "$photo" ]; then echo "NOPHOTO"; kill $pid; wait $pid; cat "$TAVRA_LOG"; exit 3; fi
echo "PHOTOWIN $photo"
xwininfo -id "$photo" | awk '/  Width:/{w=$2} /  Height:/{h=$2} END{print "PHOTOSIZE", w, h}'
"$TAVRA_EXE" other.png >"$TAVRA_LOG2" 2>&1
echo "SECOND $?"
other=$(wait_window other.png)
echo "OTHERWIN $other"
"$TAVRA_EXE" "$FOLDER" >>"$TAVRA_LOG2" 2>&1
folder=$(wait_window album)
echo "FOLDERWIN $folder"
if [ -n "$folder" ]; then
  # The listing and its first cell; a click selects it, the first Ctrl+Down shows it alone in
  # the folder window, the second hands it to the picture window. A busy machine may take a key
  # before the window is ready for it, so Ctrl+Down is pressed again until the picture shows.
  sleep 2
  xdotool mousemove --window "$folder" 287 160 click 1
  sleep 0.5
  inside=""; n=0
  while [ -z "$inside" ] && [ $n -lt 6 ]; do
    xdotool key ctrl+Down
    j=0
    while [ -z "$inside" ] && [ $j -lt 20 ]; do sleep 0.1; j=$((j + 1)); inside=$(window_named inside.png); done
    n=$((n + 1))
  done
  [ -z "$inside" ] && inside=$(wait_window inside.png)
  echo "INSIDEWIN $inside"
fi
# The end of the session. The picture window holds two pictures, so a quit would ask first;
# nobody answers here, so the program is stopped outright.
kill -KILL $pid
wait $pid
)SH";

void SaveXvfbPicture(const QString& path, int w, int h, QColor colour) {
    QImage picture(w, h, QImage::Format_RGB32);
    picture.fill(colour);
    ASSERT_TRUE(picture.save(path)) << path.toStdString();
}

TEST(TavraPictureWindowXvfbTest, PicturesFromTheCommandLineAHandOverAndAFolderWindowShowInThePictureWindow) {
    const QString skip = XvfbProgramSkipReason({"Xvfb", "xdotool", "xwininfo"});
    if (!skip.isEmpty()) GTEST_SKIP() << skip.toStdString();
    const QString exe = XvfbProgramPath();

    Sandbox box;
    box.MakeFolder(QStringLiteral("home/Desktop"));
    box.MakeFolder(QStringLiteral("pictures"));
    SaveXvfbPicture(box.Path(QStringLiteral("pictures/photo.png")), 800, 600, QColor(200, 120, 60));
    SaveXvfbPicture(box.Path(QStringLiteral("pictures/other.png")), 640, 480, QColor(60, 120, 200));
    box.MakeFolder(QStringLiteral("album"));
    SaveXvfbPicture(box.Path(QStringLiteral("album/inside.png")), 320, 240, QColor(60, 200, 120));

    QProcessEnvironment env = ProgramRunEnvironment(box);
    env.insert(QStringLiteral("TAVRA_EXE"), exe);
    env.insert(QStringLiteral("TAVRA_LOG"), box.Path(QStringLiteral("run.log")));
    env.insert(QStringLiteral("TAVRA_LOG2"), box.Path(QStringLiteral("run2.log")));
    env.insert(QStringLiteral("PICTURES"), box.Path(QStringLiteral("pictures")));
    env.insert(QStringLiteral("FOLDER"), box.Path(QStringLiteral("album")));
    const QString all = RunUnderXvfb(env, QString::fromUtf8(kPictureWindowScript), 180000);
    const std::string log = all.toStdString();
    auto value = [&all](const QString& tag) { return XvfbTagged(all, tag); };
    EXPECT_FALSE(value(QStringLiteral("PHOTOWIN")).isEmpty()) << log;
    // A new picture window opens at the remembered size (720 by 580 at first).
    EXPECT_EQ(value(QStringLiteral("PHOTOSIZE")), QStringLiteral("720 580")) << log;
    EXPECT_EQ(value(QStringLiteral("SECOND")), QStringLiteral("0")) << log;
    EXPECT_FALSE(value(QStringLiteral("OTHERWIN")).isEmpty()) << log;
    // The handed-over picture joined the same window as a second tab.
    EXPECT_EQ(value(QStringLiteral("OTHERWIN")), value(QStringLiteral("PHOTOWIN"))) << log;
    EXPECT_FALSE(value(QStringLiteral("FOLDERWIN")).isEmpty()) << log;
    EXPECT_FALSE(value(QStringLiteral("INSIDEWIN")).isEmpty()) << log;
}

}  // namespace
