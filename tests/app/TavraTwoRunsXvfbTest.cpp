// The real program, started twice under Xvfb with its own settings folder: the first run's folder
// window is moved and resized through the X server (as a window manager would), and the program
// is quit with its own Quit shortcut, so the frame goes into "tavra4.pref" the way it does for a
// user; the second run must open the window at that frame. The second run's screen goes to
// screens/folder-window-xvfb.png.
//
// Needs Xvfb, xdotool and xwininfo (and ImageMagick's import for the picture); without them,
// or without the built program next to the test folders, the test is skipped.
#include <QByteArray>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QStringList>

#include <gtest/gtest.h>

#include "support/ProgramRunEnvironment.h"
#include "support/Sandbox.h"
#include "support/XvfbWindowScript.h"

namespace {

// One run: waits for the folder window, optionally moves and resizes it, prints its frame and
// title, optionally takes the screen, then quits through the folder window's Quit shortcut
// (Ctrl+Q) and prints how the program ended. Waits are bounded polls, never fixed measurements.
const char* const kTwoRunsScript = R"SH(
"$TAVRA_EXE" >"$TAVRA_LOG" 2>&1 &
pid=$!
win=""
i=0
# The first run's splash ("タヴラについて") is not the folder window.
while [ -z "$win" ] && [ $i -lt 300 ]; do
  sleep 0.1
  i=$((i + 1))
  win=$(xwininfo -root -tree 2>/dev/null | grep -F -- "— タヴラ" | grep -v -F "タヴラについて" | awk '{print $1}' | head -n 1)
done
if [ -z "$win" ]; then echo "NOWINDOW"; kill $pid; wait $pid; echo "EXIT $?"; cat "$TAVRA_LOG"; exit 3; fi
frame() {
  xwininfo -id "$win" | awk -v tag="$1" '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4}
    /  Width:/{w=$2} /  Height:/{h=$2} END{print tag, x, y, w, h}'
}
# The first refresh and the first thumbnails.
sleep 2
frame FIRST
# The shared objects loaded at a part's first use, and the libraries under them, that this start mapped.
echo "PARTS $(grep -oE 'lib(tavra-[a-z]+|tracker-sparql[^/ ]*|MagickCore[^/ ]*|Qt6Multimedia[^/ ]*|Qt6Network[^/ ]*|Qt6PrintSupport[^/ ]*)\.so[^/ ]*$' /proc/$pid/maps | sort -u | tr '\n' ' ')"
if [ -n "${MOVE_TO:-}" ]; then
  set -- $MOVE_TO
  xdotool windowsize "$win" "$3" "$4"
  xdotool windowmove "$win" "$1" "$2"
  i=0
  while [ "$(frame GEOM)" != "GEOM $1 $2 $3 $4" ] && [ $i -lt 50 ]; do sleep 0.1; i=$((i + 1)); done
  # The window keeps a live resize open for a moment before it stores the frame.
  sleep 1
fi
frame GEOM
echo "TITLE $(xprop -id "$win" _NET_WM_NAME | sed 's/^[^"]*"//; s/"$//')"
if [ -n "${SHOT:-}" ]; then sleep 1; import -window root "$SHOT"; fi
xdotool windowfocus "$win"
sleep 0.3
xdotool key ctrl+q
i=0
while kill -0 $pid 2>/dev/null && [ $i -lt 200 ]; do sleep 0.1; i=$((i + 1)); done
if kill -0 $pid 2>/dev/null; then echo "NOQUIT"; kill $pid; fi
wait $pid
echo "EXIT $?"
)SH";

struct RunOutput {
    QString first;  // "x y w h" when the window showed
    QString parts;  // the on-demand parts and their libraries mapped once the window showed
    QString frame;  // "x y w h" before quitting
    QString title;
    QString exit;
    bool quitByItself = true;
    QString all;
};

class TavraTwoRunsXvfbTest : public ::testing::Test {
protected:
    void SetUp() override {
        const QString skip = XvfbProgramSkipReason({"Xvfb", "xdotool", "xwininfo", "xprop"});
        if (!skip.isEmpty()) GTEST_SKIP() << skip.toStdString();
        m_exe = XvfbProgramPath();

        // The home folder: a folder of pictures the first window shows.
        box.MakeFolder(QStringLiteral("home/Desktop"));
        for (int i = 0; i < 12; ++i) {
            QImage picture(480, 360, QImage::Format_RGB32);
            const QColor base = QColor::fromHsv((i * 30) % 360, 160, 230);
            picture.fill(base);
            QPainter painter(&picture);
            painter.setBrush(base.darker(160));
            painter.setPen(Qt::NoPen);
            painter.drawEllipse(QPoint(120 + i * 20, 180), 90, 90);
            painter.end();
            const QString name = QStringLiteral("home/photo%1.%2").arg(i + 1, 2, 10, QLatin1Char('0'))
                                     .arg(i % 3 == 0 ? QStringLiteral("jpg") : QStringLiteral("png"));
            ASSERT_TRUE(picture.save(box.Path(name)));
        }
    }

    RunOutput Run(const QString& moveTo, const QString& shot) {
        QProcessEnvironment env = ProgramRunEnvironment(box);
        env.insert(QStringLiteral("TAVRA_EXE"), m_exe);
        env.insert(QStringLiteral("TAVRA_LOG"), box.Path(QStringLiteral("run.log")));
        if (!moveTo.isEmpty()) env.insert(QStringLiteral("MOVE_TO"), moveTo);
        if (!shot.isEmpty()) env.insert(QStringLiteral("SHOT"), shot);
        QProcess xvfb;
        xvfb.setProcessEnvironment(env);
        xvfb.setProcessChannelMode(QProcess::MergedChannels);
        StartUnderXvfb(xvfb, QString::fromUtf8(kTwoRunsScript));
        RunOutput out;
        if (!xvfb.waitForFinished(180000)) {
            xvfb.kill();
            xvfb.waitForFinished();
            ADD_FAILURE() << "the run under Xvfb did not end";
        }
        out.all = QString::fromUtf8(xvfb.readAll());
        for (const QString& line : out.all.split(QLatin1Char('\n'))) {
            if (line.startsWith(QStringLiteral("FIRST "))) out.first = line.mid(6).trimmed();
            if (line.startsWith(QStringLiteral("PARTS "))) out.parts = line.mid(6).trimmed();
            if (line.startsWith(QStringLiteral("GEOM "))) out.frame = line.mid(5).trimmed();
            if (line.startsWith(QStringLiteral("TITLE "))) out.title = line.mid(6).trimmed();
            if (line.startsWith(QStringLiteral("EXIT "))) out.exit = line.mid(5).trimmed();
            if (line.trimmed() == QStringLiteral("NOQUIT")) out.quitByItself = false;
        }
        return out;
    }

    Sandbox box;
    QString m_exe;
};

TEST_F(TavraTwoRunsXvfbTest, TheSecondRunOpensTheWindowAtTheFrameTheFirstLeft) {
    const QString frame = QStringLiteral("43 57 737 512");
    const RunOutput first = Run(frame, QString());
    const std::string firstLog = first.all.toStdString();
    ASSERT_FALSE(first.first.isEmpty()) << firstLog;
    ASSERT_NE(first.first, frame) << "the test frame must differ from the one a first run opens at";
    // A start maps none of the parts loaded at their first use (the search, the music, ImageMagick,
    // the feedback's HTTP transfers over Qt Network, printing over Qt Print Support).
    EXPECT_TRUE(first.all.contains(QStringLiteral("PARTS"))) << firstLog;
    EXPECT_EQ(first.parts.toStdString(), "") << firstLog;
    EXPECT_EQ(first.frame, frame) << firstLog;
    EXPECT_TRUE(first.title.startsWith(QStringLiteral("home"))) << first.title.toStdString();
    EXPECT_TRUE(first.quitByItself) << "Ctrl+Q did not quit the program\n" << firstLog;
    EXPECT_EQ(first.exit, QStringLiteral("0")) << firstLog;

    QFile pref(box.Path(QStringLiteral("config/com.korvane.tavra4/tavra4.pref")));
    ASSERT_TRUE(pref.open(QIODevice::ReadOnly)) << "the quit saved no preferences";
    EXPECT_TRUE(pref.readAll().contains("SavedViewers"));

    const bool canShoot = !QStandardPaths::findExecutable(QStringLiteral("import")).isEmpty();
    const QString shot = QStringLiteral(TAVRA_SCREENS_DIR "/folder-window-xvfb.png");
    QFile::remove(shot);
    const RunOutput second = Run(QString(), canShoot ? shot : QString());
    const std::string secondLog = second.all.toStdString();
    EXPECT_EQ(second.first, frame) << secondLog;
    EXPECT_EQ(second.frame, frame) << secondLog;
    EXPECT_TRUE(second.title.startsWith(QStringLiteral("home"))) << second.title.toStdString();
    EXPECT_TRUE(second.quitByItself) << secondLog;
    if (canShoot) {
        EXPECT_FALSE(QImage(shot).isNull()) << "no screen picture at " << shot.toStdString();
    }
}

}  // namespace
