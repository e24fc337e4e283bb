// The real program under Xvfb with its own home, settings and runtime folders: "tavra FOLDER"
// shows that folder's window; a second "tavra OTHER", started from another folder with a
// relative path, hands OTHER over and ends with status 0, and the running program opens it; a
// third "tavra FOLDER" brings the window already showing FOLDER to the front instead of a second
// one (a "tavra THIRD" after it shows that its request was taken); a launch without documents
// ends with 0 as well; SIGTERM quits with the settings saved.
//
// Needs Xvfb, xdotool and xwininfo; without them, or without the built program next to the
// test folders, the test is skipped.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QStringList>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "support/ProgramRunEnvironment.h"
#include "support/Sandbox.h"
#include "support/XvfbWindowScript.h"

namespace {

// Waits are bounded polls. Prints FIRSTWIN, SECOND <status>, OTHERWIN, AGAIN <status>, THIRDWIN,
// FIRSTCOUNT <windows showing FIRST>, BARE <status> (a launch without documents) and EXIT <status>.
const char* const kScript = R"SH(
cd /
"$TAVRA_EXE" "$FIRST_FOLDER" >"$TAVRA_LOG" 2>&1 &
pid=$!
first=$(wait_window first)
if [ -z "$first" ]; then echo "NOFIRST"; kill $pid; wait $pid; exit 3; fi
echo "FIRSTWIN $first"
cd "$LAUNCH_FOLDER"
"$TAVRA_EXE" other >"$TAVRA_LOG2" 2>&1
echo "SECOND $?"
cd /
other=$(wait_window other)
echo "OTHERWIN $other"
"$TAVRA_EXE" "$FIRST_FOLDER" >>"$TAVRA_LOG2" 2>&1
echo "AGAIN $?"
# Handed-over documents are taken in order: once THIRD shows, FIRST's request has been taken.
"$TAVRA_EXE" "$THIRD_FOLDER" >>"$TAVRA_LOG2" 2>&1
third=$(wait_window third)
echo "THIRDWIN $third"
echo "FIRSTCOUNT $(xwininfo -root -tree 2>/dev/null | grep -cF -- "\"first — タヴラ\"")"
"$TAVRA_EXE" >>"$TAVRA_LOG2" 2>&1
echo "BARE $?"
# The end of the session: SIGTERM quits the normal way, saving the settings.
kill -TERM $pid
i=0
while kill -0 $pid 2>/dev/null && [ $i -lt 200 ]; do sleep 0.1; i=$((i + 1)); done
if kill -0 $pid 2>/dev/null; then echo "NOQUIT"; kill $pid; fi
wait $pid
echo "EXIT $?"
)SH";

TEST(TavraSingleInstanceXvfbTest, SecondLaunchHandsItsFolderToTheRunningProgram) {
    const QString skip = XvfbProgramSkipReason({"Xvfb", "xdotool", "xwininfo"});
    if (!skip.isEmpty()) GTEST_SKIP() << skip.toStdString();
    const QString exe = XvfbProgramPath();

    Sandbox box;
    box.MakeFolder(QStringLiteral("home/Desktop"));
    box.MakeFile(QStringLiteral("home/first/a.txt"), "a");
    box.MakeFile(QStringLiteral("home/other/b.txt"), "b");
    box.MakeFile(QStringLiteral("home/third/c.txt"), "c");
    box.MakeFolder(QStringLiteral("run"));
    ASSERT_EQ(::chmod(box.PathBytes(QStringLiteral("run")).constData(), 0700), 0);

    QProcessEnvironment env = ProgramRunEnvironment(box);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), box.Path(QStringLiteral("run")));
    env.insert(QStringLiteral("TAVRA_EXE"), exe);
    env.insert(QStringLiteral("TAVRA_LOG"), box.Path(QStringLiteral("run1.log")));
    env.insert(QStringLiteral("TAVRA_LOG2"), box.Path(QStringLiteral("run2.log")));
    env.insert(QStringLiteral("FIRST_FOLDER"), box.Path(QStringLiteral("home/first")));
    env.insert(QStringLiteral("LAUNCH_FOLDER"), box.Path(QStringLiteral("home")));
    env.insert(QStringLiteral("THIRD_FOLDER"), box.Path(QStringLiteral("home/third")));

    QProcess xvfb;
    xvfb.setProcessEnvironment(env);
    xvfb.setProcessChannelMode(QProcess::MergedChannels);
    const QString script = QString::fromUtf8(kXvfbWindowFunctions) + QString::fromUtf8(kScript);
    StartUnderXvfb(xvfb, script);
    if (!xvfb.waitForFinished(180000)) {
        xvfb.kill();
        xvfb.waitForFinished();
        FAIL() << "the run under Xvfb did not end";
    }
    const QString out = QString::fromUtf8(xvfb.readAll());
    const std::string all = (out + QStringLiteral("\n--- first run\n") + QString::fromUtf8(box.Read(QStringLiteral("run1.log"))) +
                             QStringLiteral("\n--- second run\n") + QString::fromUtf8(box.Read(QStringLiteral("run2.log"))))
                                .toStdString();
    QString second, otherWindow, again, thirdWindow, firstCount, bare, exit;
    for (const QString& line : out.split(QLatin1Char('\n'))) {
        if (line.startsWith(QStringLiteral("SECOND "))) second = line.mid(7).trimmed();
        if (line.startsWith(QStringLiteral("OTHERWIN"))) otherWindow = line.mid(8).trimmed();
        if (line.startsWith(QStringLiteral("AGAIN "))) again = line.mid(6).trimmed();
        if (line.startsWith(QStringLiteral("THIRDWIN"))) thirdWindow = line.mid(8).trimmed();
        if (line.startsWith(QStringLiteral("FIRSTCOUNT "))) firstCount = line.mid(11).trimmed();
        if (line.startsWith(QStringLiteral("BARE "))) bare = line.mid(5).trimmed();
        if (line.startsWith(QStringLiteral("EXIT "))) exit = line.mid(5).trimmed();
    }
    ASSERT_TRUE(out.contains(QStringLiteral("FIRSTWIN"))) << "tavra FOLDER showed no window of it\n" << all;
    EXPECT_EQ(second, QStringLiteral("0")) << "the second launch must hand over and end with 0\n" << all;
    EXPECT_FALSE(otherWindow.isEmpty()) << "the running program did not open OTHER\n" << all;
    EXPECT_EQ(again, QStringLiteral("0")) << all;
    EXPECT_FALSE(thirdWindow.isEmpty()) << "the running program did not open THIRD\n" << all;
    EXPECT_EQ(firstCount, QStringLiteral("1")) << "a folder on show got a second window\n" << all;
    EXPECT_EQ(bare, QStringLiteral("0")) << "a launch without documents activates the running one\n" << all;
    EXPECT_FALSE(out.contains(QStringLiteral("NOQUIT"))) << "SIGTERM did not quit\n" << all;
    EXPECT_EQ(exit, QStringLiteral("0")) << all;
    const QByteArray pref = box.Read(QStringLiteral("config/com.korvane.tavra4/tavra4.pref"));
    EXPECT_TRUE(pref.contains(box.PathBytes(QStringLiteral("home/other")))) << "the quit saved the window of OTHER";
    EXPECT_FALSE(QFile::exists(box.Path(QStringLiteral("run/tavra4-%1.socket").arg(::geteuid())))) << "the socket went";
}

}  // namespace
