// The real program under Xvfb, each time on a fresh profile, given one damaged document on its
// command line: a text file named .jpg, a 0-byte .jpg, a JPEG cut off halfway, a PNG whose header
// chunk fails its CRC, and a path that does not exist. Every run must end in a visible state: the
// folder window of the file's folder (the home folder for the missing path) and a message box,
// never a picture window and never an invisible process; the message goes with Return and the
// program then quits on Ctrl+Q with status 0. The folder also holds a good picture whose colour
// profile chunk libpng warns about: the decoders' words (libpng's warnings, and its error about the
// broken header chunk) go to the debug log, never to the terminal. The first run's screen goes to
// screens/broken-picture-message-xvfb.png.
//
// Needs Xvfb, xdotool and xwininfo; without them, or without the built program next to the test
// folders, the test is skipped.
#include <QByteArray>
#include <QBuffer>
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

// One run per case, each on its own profile ($BOX/profile-<tag>). Prints for each case
// "FOLDER <tag> <id>", "MESSAGE <tag> <id>", "PICTURE <tag> <id>" (empty ids when none),
// "GONE <tag> yes|no" (the message went with Return) and "EXIT <tag> <status>" or
// "NOQUIT <tag>". Waits are bounded polls.
const char* const kDamagedScript = R"SH(
message_window() {
  xwininfo -root -tree 2>/dev/null | grep -F -- '"タヴラ": ("tavra"' | awk '{print $1}' | head -n 1
}
run_case() {
  tag=$1; document=$2; folder_name=$3; picture_name=$4
  p="$BOX/profile-$tag"
  mkdir -p "$p/home" "$p/config" "$p/data" "$p/cache" "$p/run"; chmod 700 "$p/run"
  HOME="$p/home" XDG_CONFIG_HOME="$p/config" XDG_DATA_HOME="$p/data" XDG_CACHE_HOME="$p/cache" \
    XDG_RUNTIME_DIR="$p/run" "$TAVRA_EXE" "$document" >"$p/run.log" 2>&1 &
  pid=$!
  folder=$(wait_window "$folder_name")
  # Without a folder window the message is looked for only briefly (a run that failed).
  message=""; i=0; limit=300
  [ -z "$folder" ] && limit=50
  while [ -z "$message" ] && [ $i -lt $limit ]; do sleep 0.1; i=$((i + 1)); message=$(message_window); done
  echo "FOLDER $tag $folder"
  echo "MESSAGE $tag $message"
  # A picture window would have come by now, with or before the message.
  echo "PICTURE $tag $(xwininfo -root -tree 2>/dev/null | grep -F -- "\"$picture_name" | grep -F 'タヴラ' | awk '{print $1}' | head -n 1)"
  if [ -n "$message" ] && [ -n "${SHOT:-}" ] && [ "$tag" = "$SHOT_CASE" ]; then sleep 1; import -window root "$SHOT"; fi
  if [ -n "$message" ]; then
    xdotool windowfocus "$message"; sleep 0.3; xdotool key Return
    i=0
    while [ -n "$(message_window)" ] && [ $i -lt 50 ]; do sleep 0.1; i=$((i + 1)); done
    if [ -z "$(message_window)" ]; then echo "GONE $tag yes"; else echo "GONE $tag no"; fi
  fi
  [ -n "$folder" ] && xdotool windowfocus "$folder"
  sleep 0.3
  xdotool key ctrl+q
  i=0
  while kill -0 $pid 2>/dev/null && [ $i -lt 200 ]; do sleep 0.1; i=$((i + 1)); done
  if kill -0 $pid 2>/dev/null; then echo "NOQUIT $tag"; kill -KILL $pid; fi
  wait $pid
  echo "EXIT $tag $?"
}
run_case text "$BOX/damaged/text.jpg" damaged text.jpg
run_case empty "$BOX/damaged/empty.jpg" damaged empty.jpg
run_case cut "$BOX/damaged/cut.jpg" damaged cut.jpg
run_case crc "$BOX/damaged/crc.png" damaged crc.png
run_case missing "$BOX/damaged/none/gone.jpg" home gone.jpg
)SH";

// The CRC-32 of PNG chunks (ISO 3309, reflected).
quint32 XvfbCrc32(const QByteArray& bytes) {
    quint32 crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        crc ^= quint8(c);
        for (int k = 0; k < 8; ++k) crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    return crc ^ 0xFFFFFFFFu;
}

// The PNG with an iCCP chunk whose profile is no zlib stream after its header chunk: libpng
// warns about it and reads the picture.
QByteArray XvfbWithBrokenProfile(const QByteArray& png) {
    const QByteArray body = QByteArray("iCCP") + QByteArray("ICC", 3) + QByteArray(2, '\0') + "not a zlib stream";
    QByteArray chunk;
    const quint32 length = quint32(body.size() - 4);
    const quint32 crc = XvfbCrc32(body);
    for (int shift = 24; shift >= 0; shift -= 8) chunk += char((length >> shift) & 0xFF);
    chunk += body;
    for (int shift = 24; shift >= 0; shift -= 8) chunk += char((crc >> shift) & 0xFF);
    const qsizetype afterHeader = 8 + 12 + 13;
    return png.left(afterHeader) + chunk + png.mid(afterHeader);
}

QByteArray XvfbEncoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format));
    return bytes;
}

TEST(TavraDamagedFilesXvfbTest, EachDamagedDocumentEndsInAFolderWindowAndAMessageAndQuitsCleanly) {
    const QString skip = XvfbProgramSkipReason({"Xvfb", "xdotool", "xwininfo"});
    if (!skip.isEmpty()) GTEST_SKIP() << skip.toStdString();

    Sandbox box;
    QImage picture(640, 480, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) picture.setPixel(x, y, qRgb(x % 256, y % 256, (x * y) % 256));
    const QByteArray jpeg = XvfbEncoded(picture, "JPEG");
    QByteArray png = XvfbEncoded(picture.scaled(64, 48), "PNG");
    // The IHDR chunk's CRC: after the signature (8), its length and type (8) and its 13 bytes.
    png[8 + 8 + 13] = char(png[8 + 8 + 13] ^ 0x5A);
    box.MakeFile(QStringLiteral("damaged/text.jpg"), "This is a note, not a picture.\n");
    box.MakeFile(QStringLiteral("damaged/empty.jpg"), QByteArray());
    box.MakeFile(QStringLiteral("damaged/cut.jpg"), jpeg.left(jpeg.size() / 2));
    box.MakeFile(QStringLiteral("damaged/crc.png"), png);
    box.MakeFile(QStringLiteral("damaged/good.png"), XvfbEncoded(picture.scaled(64, 48), "PNG"));
    box.MakeFile(QStringLiteral("damaged/profile.png"), XvfbWithBrokenProfile(XvfbEncoded(picture.scaled(64, 48), "PNG")));

    const bool canShoot = !QStandardPaths::findExecutable(QStringLiteral("import")).isEmpty();
    const QString shot = QStringLiteral(TAVRA_SCREENS_DIR "/broken-picture-message-xvfb.png");
    QFile::remove(shot);
    QProcessEnvironment env = ProgramRunEnvironment(box);
    env.insert(QStringLiteral("TAVRA_EXE"), XvfbProgramPath());
    env.insert(QStringLiteral("BOX"), box.Path(QString()).chopped(1));
    if (canShoot) {
        env.insert(QStringLiteral("SHOT"), shot);
        env.insert(QStringLiteral("SHOT_CASE"), QStringLiteral("text"));
    }
    QProcess xvfb;
    xvfb.setProcessEnvironment(env);
    xvfb.setProcessChannelMode(QProcess::MergedChannels);
    StartUnderXvfb(xvfb, QString::fromUtf8(kXvfbWindowFunctions) + QString::fromUtf8(kDamagedScript));
    if (!xvfb.waitForFinished(600000)) {
        xvfb.kill();
        xvfb.waitForFinished();
        ADD_FAILURE() << "the runs under Xvfb did not end";
    }
    const QString all = QString::fromUtf8(xvfb.readAll());
    const std::string log = all.toStdString();
    auto value = [&all](const QString& what, const QString& tag) {
        const QString start = what + QLatin1Char(' ') + tag;
        for (const QString& line : all.split(QLatin1Char('\n')))
            if (line == start || line.startsWith(start + QLatin1Char(' '))) return line.mid(start.size()).trimmed();
        return QStringLiteral("<no line>");
    };
    for (const char* tag : {"text", "empty", "cut", "crc", "missing"}) {
        SCOPED_TRACE(tag);
        const QString t = QString::fromLatin1(tag);
        EXPECT_NE(value(QStringLiteral("FOLDER"), t), QString()) << "no folder window\n" << log;
        EXPECT_NE(value(QStringLiteral("MESSAGE"), t), QString()) << "no message\n" << log;
        EXPECT_EQ(value(QStringLiteral("PICTURE"), t), QString()) << "a picture window opened\n" << log;
        EXPECT_EQ(value(QStringLiteral("GONE"), t), QStringLiteral("yes")) << log;
        EXPECT_EQ(value(QStringLiteral("NOQUIT"), t), QStringLiteral("<no line>")) << "Ctrl+Q did not quit\n" << log;
        EXPECT_EQ(value(QStringLiteral("EXIT"), t), QStringLiteral("0")) << log;
        // The decoders' warnings about the pictures went to the debug log, not to the terminal.
        const QByteArray terminal = box.Read(QStringLiteral("profile-") + t + QStringLiteral("/run.log"));
        EXPECT_FALSE(terminal.contains("libpng")) << terminal.toStdString();
    }
    if (canShoot) {
        EXPECT_FALSE(QImage(shot).isNull()) << "no screen picture at " << shot.toStdString();
    }
}

}  // namespace
