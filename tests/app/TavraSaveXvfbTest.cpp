// The real program under Xvfb saves an edited photo over itself: a camera JPEG (turned by its
// Exif, Orientation 3, with a camera model and a thumbnail) opened from the command line, a part
// of it selected with the pointer and cropped (Ctrl+Alt+C), then saved with Ctrl+S. The file then
// holds the picture at the size the window showed, keeps the camera's Exif with Orientation 1 and
// no old thumbnail, and no temporary file of the save is left in the folder.
// Windows are found by their titles as the X server shows them ("photo.jpg — タヴラ", after the
// crop "photo.jpg*@412*300px — タヴラ").
//
// Needs Xvfb, xdotool and xwininfo; without them, or without the built program next to the test
// folders, the test is skipped.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

#include "ExifBuilder.h"
#include "framework/FolderItem.h"
#include "imaging/Imaging.h"
#include "platform/exif/TiffReader.h"
#include "support/ProgramRunEnvironment.h"
#include "support/Sandbox.h"
#include "support/XvfbWindowScript.h"

namespace {

// Prints PHOTOWIN <id>, CROPPED @<w>*<h>px (the size the title shows after the crop),
// SAVED yes|no (the file changed) and the folder's entries as ENTRY <name>. Waits are bounded polls.
const char* const kSaveScript = R"SH(
photo_line() {
  xwininfo -root -tree 2>/dev/null | grep -F -- '"photo.jpg' | grep -F 'タヴラ' | head -n 1
}
cd "$PICTURES"
cp photo.jpg "$BOX/original.jpg"
"$TAVRA_EXE" photo.jpg >"$TAVRA_LOG" 2>&1 &
pid=$!
line=""; i=0
while [ -z "$line" ] && [ $i -lt 300 ]; do sleep 0.1; i=$((i + 1)); line=$(photo_line); done
w=$(echo "$line" | awk '{print $1}')
if [ -z "$w" ]; then echo "NOPHOTO"; kill -KILL $pid; wait $pid; cat "$TAVRA_LOG"; exit 3; fi
echo "PHOTOWIN $w"
sleep 1
# A selection dragged across the picture, then the crop; pressed again until the title shows a
# new size (a busy machine may take a key before the window is ready for it).
size=""; n=0
while [ -z "$size" ] && [ $n -lt 5 ]; do
  xdotool mousemove --window "$w" 220 200 mousedown 1
  xdotool mousemove --window "$w" 300 260
  xdotool mousemove --window "$w" 430 380 mouseup 1
  sleep 0.3
  xdotool key ctrl+alt+c
  j=0
  while [ -z "$size" ] && [ $j -lt 30 ]; do
    sleep 0.1; j=$((j + 1))
    size=$(photo_line | grep -o '@[0-9]*\*[0-9]*px' | grep -v '@800\*600px')
  done
  n=$((n + 1))
done
echo "CROPPED $size"
xdotool key ctrl+s
i=0
while cmp -s photo.jpg "$BOX/original.jpg" && [ $i -lt 300 ]; do sleep 0.1; i=$((i + 1)); done
if cmp -s photo.jpg "$BOX/original.jpg"; then echo "SAVED no"; else echo "SAVED yes"; fi
sleep 0.5
for f in .* *; do echo "ENTRY $f"; done
# The end of the session: stopped outright (nothing is left unsaved, and nobody answers here).
kill -KILL $pid
wait $pid
)SH";

TEST(TavraSaveXvfbTest, ACroppedPhotoSavedWithCtrlSKeepsItsExifAtItsNewSize) {
    const QString skip = XvfbProgramSkipReason({"Xvfb", "xdotool", "xwininfo", "cmp"});
    if (!skip.isEmpty()) GTEST_SKIP() << skip.toStdString();

    Sandbox box;
    box.MakeFolder(QStringLiteral("home/Desktop"));
    box.MakeFolder(QStringLiteral("pictures"));
    // Stored 800 x 600 and upside down (Orientation 3): shown 800 x 600, turned.
    using namespace ExifBuilder;
    Tiff tiff;
    tiff.ifd0 = {Ascii(0x010F, "Tavra"), Ascii(0x0110, "TavraCam X100"), Short(0x0112, 3)};
    tiff.exif = {Long(0xA002, 800), Long(0xA003, 600)};
    QImage thumb(16, 12, QImage::Format_RGB32);
    thumb.fill(Qt::yellow);
    tiff.thumbnail = Jpeg(thumb);
    box.MakeFile(QStringLiteral("pictures/photo.jpg"),
                 JpegWithExif(Quadrants(800, 600, Qt::red, Qt::green, Qt::blue, Qt::white), Build(tiff)));

    QProcessEnvironment env = ProgramRunEnvironment(box);
    env.insert(QStringLiteral("TAVRA_EXE"), XvfbProgramPath());
    env.insert(QStringLiteral("TAVRA_LOG"), box.Path(QStringLiteral("run.log")));
    env.insert(QStringLiteral("PICTURES"), box.Path(QStringLiteral("pictures")));
    env.insert(QStringLiteral("BOX"), box.Path(QString()));
    const QString all = RunUnderXvfb(env, QString::fromUtf8(kSaveScript), 180000);
    const std::string log = all.toStdString() + "\n" + box.Read(QStringLiteral("run.log")).toStdString();
    auto value = [&all](const QString& tag) { return XvfbTagged(all, tag); };
    QStringList entries;
    for (const QString& line : all.split(QLatin1Char('\n')))
        if (line.startsWith(QStringLiteral("ENTRY "))) entries << line.mid(6).trimmed();

    ASSERT_FALSE(value(QStringLiteral("PHOTOWIN")).isEmpty()) << log;
    const QRegularExpressionMatch cropped =
        QRegularExpression(QStringLiteral("^@(\\d+)\\*(\\d+)px$")).match(value(QStringLiteral("CROPPED")));
    ASSERT_TRUE(cropped.hasMatch()) << log;
    const QSize shown(cropped.captured(1).toInt(), cropped.captured(2).toInt());
    EXPECT_TRUE(shown.width() < 800 && shown.height() < 600) << log;
    ASSERT_EQ(value(QStringLiteral("SAVED")), QStringLiteral("yes")) << log;

    const FolderItem photo = box.Item(QStringLiteral("pictures/photo.jpg"));
    const Imaging::HeaderInfo header = Imaging::Header(photo, DecodeLimits{INT64_MAX, nullptr});
    EXPECT_EQ(header.formatName, QByteArray("jpeg"));
    EXPECT_EQ(header.stored, shown) << "the file holds the picture at the size the window showed";
    EXPECT_EQ(header.orientation, 1);
    const Imaging::MetadataBlocks blocks = Imaging::Metadata(photo);
    ASSERT_FALSE(blocks.exif.isEmpty()) << "the camera's Exif is kept";
    const TiffReader::Contents exif = TiffReader::Parse(blocks.exif);
    ASSERT_TRUE(exif.Find(TiffReader::Directory::Ifd0, 0x0110));
    EXPECT_EQ(exif.Find(TiffReader::Directory::Ifd0, 0x0110)->bytes, QByteArray("TavraCam X100"));
    EXPECT_EQ(exif.Find(TiffReader::Directory::Exif, 0xA002)->numbers.front(), double(shown.width()));
    EXPECT_EQ(exif.Find(TiffReader::Directory::Exif, 0xA003)->numbers.front(), double(shown.height()));
    EXPECT_FALSE(exif.Find(TiffReader::Directory::Ifd1)) << "no thumbnail of the old picture";
    // Nothing but the photo: no temporary file of the save is left.
    EXPECT_EQ(entries, QStringList({QStringLiteral("."), QStringLiteral(".."), QStringLiteral("photo.jpg")})) << log;
}

}  // namespace
