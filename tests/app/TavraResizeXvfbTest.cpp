// The real program under Xvfb resizes an opened JPEG through its resize window and saves it:
// "tavra photo.jpg" (800 x 600, with Exif) opens the picture window; Ctrl+Alt+R opens
// "サイズを調整" on the width and height tab with the width selected; the drawing options are
// opened (the triangle, which releases the aspect lock) and the window is shot on both tabs
// (Ctrl+Tab switches them); back on the width and height tab, 400 and 300 are typed; Return (OK)
// resizes; Ctrl+S saves. The file then holds a 400 x 300 JPEG with the photo's Exif (its camera
// maker, Orientation 1) and no temporary file is left beside it.
// Windows are found by their titles as the X server shows them ("photo.jpg — タヴラ").
//
// Needs Xvfb, xdotool, xwininfo and import (ImageMagick); without them, or without the built
// program next to the test folders, the test is skipped. The screen pictures go to
// build/screens/resize-window-*.png.
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <gtest/gtest.h>

#include "framework/FolderItem.h"
#include "imaging/Imaging.h"
#include "platform/exif/TiffReader.h"
#include "support/ExifJpeg.h"
#include "support/ProgramRunEnvironment.h"
#include "support/Sandbox.h"
#include "support/XvfbWindowScript.h"

namespace {

// Prints PHOTOWIN, RESIZEWIN, SAVED <seconds> or NOTSAVED. Waits are bounded polls; a key pressed
// before a window is ready for it is pressed again until the window it opens shows.
const char* const kResizeScript = R"SH(
# The picture window's title gains the picture's size once it is read ("photo.jpg@800*600px").
window_starting() {
  xwininfo -root -tree 2>/dev/null | grep -F -- "\"$1" | awk '{print $1}' | head -n 1
}
cd "$PICTURES"
"$TAVRA_EXE" photo.jpg >"$TAVRA_LOG" 2>&1 &
pid=$!
photo=""; i=0
while [ -z "$photo" ] && [ $i -lt 300 ]; do sleep 0.1; i=$((i + 1)); photo=$(window_starting photo.jpg); done
if [ -z "$photo" ]; then echo "NOPHOTO"; kill $pid; wait $pid; cat "$TAVRA_LOG"; exit 3; fi
echo "PHOTOWIN $photo"
sleep 1
xdotool mousemove --window "$photo" 360 300 click 1
sleep 0.5
dialog=""; n=0
while [ -z "$dialog" ] && [ $n -lt 6 ]; do
  xdotool key ctrl+alt+r
  j=0
  while [ -z "$dialog" ] && [ $j -lt 20 ]; do sleep 0.1; j=$((j + 1)); dialog=$(window_named "サイズを調整"); done
  n=$((n + 1))
done
echo "RESIZEWIN $dialog"
if [ -z "$dialog" ]; then kill -KILL $pid; wait $pid; cat "$TAVRA_LOG"; exit 4; fi
sleep 1
# The drawing options: the triangle at (336, 144) of the window's content.
xdotool mousemove --window "$dialog" 345 153 click 1
sleep 0.7
import -window root "$SHOT_SIZES"
xdotool key ctrl+Tab
sleep 0.7
import -window root "$SHOT_MAX"
xdotool key ctrl+Tab
sleep 0.5
# The width tab gives the width field the focus with its text selected. Opening the options
# released the lock, so the height is typed too (Tab selects the height field's text).
xdotool type --delay 80 400
xdotool key Tab
xdotool type --delay 80 300
sleep 0.5
xdotool key Return
sleep 2
before=$(stat -c %Y.%s photo.jpg)
xdotool mousemove --window "$photo" 360 300 click 1
sleep 0.3
xdotool key ctrl+s
i=0; saved=""
while [ $i -lt 150 ]; do
  sleep 0.1; i=$((i + 1))
  now=$(stat -c %Y.%s photo.jpg)
  if [ "$now" != "$before" ]; then saved=1; break; fi
done
if [ -n "$saved" ]; then sleep 1; echo "SAVED"; else echo "NOTSAVED"; fi
ls -A "$PICTURES" | sed 's/^/FILE /'
# The picture is saved; nobody answers a quit question here, so the program is stopped outright.
kill -KILL $pid
wait $pid
)SH";

TEST(TavraResizeXvfbTest, AJpegResizedThroughTheWindowAndSavedHasTheNewSize) {
    const QString skip = XvfbProgramSkipReason({"Xvfb", "xdotool", "xwininfo", "import"});
    if (!skip.isEmpty()) GTEST_SKIP() << skip.toStdString();

    Sandbox box;
    box.MakeFolder(QStringLiteral("home/Desktop"));
    box.MakeFolder(QStringLiteral("pictures"));
    QImage picture(800, 600, QImage::Format_RGB32);
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x) picture.setPixel(x, y, qRgb(x * 255 / 800, y * 255 / 600, 140));
    const QString photoPath = box.Path(QStringLiteral("pictures/photo.jpg"));
    {
        QFile file(photoPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(exifjpeg::Jpeg(picture, QByteArrayLiteral("TavraCam"), 1));
    }
    QDir().mkpath(QStringLiteral(TAVRA_SCREENS_DIR));

    QProcessEnvironment env = ProgramRunEnvironment(box);
    env.insert(QStringLiteral("TAVRA_EXE"), XvfbProgramPath());
    env.insert(QStringLiteral("TAVRA_LOG"), box.Path(QStringLiteral("run.log")));
    env.insert(QStringLiteral("PICTURES"), box.Path(QStringLiteral("pictures")));
    env.insert(QStringLiteral("SHOT_SIZES"), QStringLiteral(TAVRA_SCREENS_DIR "/resize-window-width-height-options.png"));
    env.insert(QStringLiteral("SHOT_MAX"), QStringLiteral(TAVRA_SCREENS_DIR "/resize-window-maximum-size.png"));
    const QString all = RunUnderXvfb(env, QString::fromUtf8(kResizeScript), 180000);
    const std::string log = all.toStdString();
    auto tagged = [&all](const QString& tag) {
        QStringList values;
        for (const QString& line : all.split(QLatin1Char('\n')))
            if (line.startsWith(tag + QLatin1Char(' ')) || line == tag) values << line.mid(tag.size() + 1).trimmed();
        return values;
    };
    ASSERT_FALSE(tagged(QStringLiteral("PHOTOWIN")).value(0).isEmpty()) << log;
    ASSERT_FALSE(tagged(QStringLiteral("RESIZEWIN")).value(0).isEmpty()) << log;
    EXPECT_EQ(tagged(QStringLiteral("SAVED")).size(), 1) << log;
    EXPECT_EQ(tagged(QStringLiteral("FILE")), QStringList{QStringLiteral("photo.jpg")}) << "no temporary file is left\n"
                                                                                         << log;
    QImageReader reader(photoPath);
    EXPECT_EQ(reader.format(), QByteArray("jpeg"));
    EXPECT_EQ(reader.size(), QSize(400, 300)) << log;
    // The save kept the photo's Exif, made true for the new size.
    const Imaging::MetadataBlocks blocks = Imaging::Metadata(FolderItem(photoPath));
    ASSERT_FALSE(blocks.exif.isEmpty()) << "the Exif is kept";
    const TiffReader::Contents exif = TiffReader::Parse(blocks.exif);
    ASSERT_TRUE(exif.Find(TiffReader::Directory::Ifd0, 0x010F));
    EXPECT_EQ(exif.Find(TiffReader::Directory::Ifd0, 0x010F)->bytes, QByteArray("TavraCam"));
    ASSERT_TRUE(exif.Find(TiffReader::Directory::Ifd0, 0x0112));
    EXPECT_EQ(exif.Find(TiffReader::Directory::Ifd0, 0x0112)->numbers.front(), 1.0);
}

}  // namespace
