// The real program under Xvfb with its own home and settings: a script typed into the script test
// window ("タヴラスクリプト実行環境を開く", Ctrl+Shift+Alt+R) shows a message box in an endless
// loop. OK brings the next box; Escape stops the script, so no box follows. Run again, the loop's
// box is up when the program gets SIGTERM: the program must end by itself (the test waits a
// bounded time, then kills it and fails). Screen picture: build/screens/script-stop-xvfb.png.
//
// Needs Xvfb, xdotool, xwininfo and import (ImageMagick); skipped without them or without the
// built program.
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include "support/ProgramRunEnvironment.h"
#include "support/Sandbox.h"
#include "support/XvfbWindowScript.h"

namespace {

// Without a window manager the script window sits at the screen's origin: its editor around
// (300, 300), "Run" 55 and 30 pixels in from its bottom right corner. Waits are bounded polls for
// the state meant.
const char* const kScriptStopScript = R"SH(
"$TAVRA_EXE" >"$TAVRA_LOG" 2>&1 &
pid=$!
titled() { xwininfo -root -tree 2>/dev/null | grep -F -e "\"$1\"" | awk '{print $1}' | head -n 1; }
# The message box is titled "タヴラ" (its class is the program's, unlike the program's own 1x1 window).
box_window() { xwininfo -root -tree 2>/dev/null | grep -E '"タヴラ( — タヴラ)?": \("tavra"' | awk '{print $1}' | head -n 1; }
wait_box() { b=""; i=0; while [ -z "$b" ] && [ $i -lt 100 ]; do sleep 0.1; i=$((i + 1)); b=$(box_window); done; echo "$b"; }
wait_no_box() { b=$(box_window); i=0; while [ -n "$b" ] && [ $i -lt 50 ]; do sleep 0.1; i=$((i + 1)); b=$(box_window); done; echo "$b"; }
win=""; i=0
while [ -z "$win" ] && [ $i -lt 300 ]; do
  sleep 0.1; i=$((i + 1))
  win=$(xwininfo -root -tree 2>/dev/null | grep -F -- "— タヴラ" | grep -v -F "タヴラについて" | awk '{print $1}' | head -n 1)
done
if [ -z "$win" ]; then echo "NOWINDOW"; kill $pid; wait $pid; cat "$TAVRA_LOG"; exit 3; fi
sleep 1
xdotool windowfocus "$win"; sleep 0.3
xdotool key ctrl+shift+alt+r
sw=""; i=0
while [ -z "$sw" ] && [ $i -lt 100 ]; do sleep 0.1; i=$((i + 1)); sw=$(titled "TavraZUScript — タヴラ"); done
echo "SCRIPTWINDOW $sw"
if [ -z "$sw" ]; then kill $pid; wait $pid; exit 3; fi
xdotool windowfocus "$sw"; sleep 0.3
xdotool mousemove --window "$sw" 300 300 click 1; sleep 0.2
xdotool key ctrl+a BackSpace
xdotool type --delay 20 'While True'; xdotool key Return
xdotool type --delay 20 'TS_MsgBox "loop"'; xdotool key Return
xdotool type --delay 20 'Wend'
sleep 0.3
sww=$(xwininfo -id "$sw" | awk '/  Width:/{print $2}')
swh=$(xwininfo -id "$sw" | awk '/  Height:/{print $2}')
run() { xdotool windowfocus "$sw"; sleep 0.2; xdotool mousemove --window "$sw" $((sww - 55)) $((swh - 30)) click 1; }
run
first=$(wait_box)
echo "BOX1 $first"
xdotool windowfocus "$first"; sleep 0.2; xdotool key Return
sleep 0.5
second=$(wait_box)
echo "BOX2 $second"
xdotool windowfocus "$second"; sleep 0.2; xdotool key Escape
echo "AFTERESCAPE $(wait_no_box)"
run
third=$(wait_box)
echo "BOX3 $third"
[ -n "$SHOT" ] && import -window root "$SHOT"
kill -TERM $pid
i=0
while kill -0 $pid 2>/dev/null && [ $i -lt 200 ]; do sleep 0.1; i=$((i + 1)); done
if kill -0 $pid 2>/dev/null; then echo "STILLRUNNING $(ps -o %cpu= -p $pid)"; kill -KILL $pid; fi
wait $pid
echo "EXIT $?"
)SH";

TEST(TavraScriptStopXvfbTest, EscapeStopsALoopOfBoxesAndSigtermEndsTheProgramWhileOneIsUp) {
    const QString skip = XvfbProgramSkipReason({"Xvfb", "xdotool", "xwininfo", "import"});
    if (!skip.isEmpty()) GTEST_SKIP() << skip.toStdString();
    Sandbox box;
    box.MakeFolder(QStringLiteral("home/Desktop"));
    QProcessEnvironment env = ProgramRunEnvironment(box);
    env.insert(QStringLiteral("TAVRA_EXE"), XvfbProgramPath());
    env.insert(QStringLiteral("TAVRA_LOG"), box.Path(QStringLiteral("run.log")));
    const QString shot = QStringLiteral(TAVRA_SCREENS_DIR "/script-stop-xvfb.png");
    env.insert(QStringLiteral("SHOT"), shot);
    QProcess xvfb;
    xvfb.setProcessEnvironment(env);
    xvfb.setProcessChannelMode(QProcess::MergedChannels);
    StartUnderXvfb(xvfb, QString::fromUtf8(kXvfbWindowFunctions) + QString::fromUtf8(kScriptStopScript));
    if (!xvfb.waitForFinished(180000)) {
        xvfb.kill();
        xvfb.waitForFinished();
        ADD_FAILURE() << "the run under Xvfb did not end";
    }
    const QString all = QString::fromUtf8(xvfb.readAll());
    const std::string log = all.toStdString();
    auto tagged = [&all](const char* tag) {
        for (const QString& line : all.split(QLatin1Char('\n')))
            if (line.startsWith(QLatin1String(tag) + QLatin1Char(' '))) return line.mid(int(qstrlen(tag)) + 1).trimmed();
        return QStringLiteral("<none>");
    };
    ASSERT_NE(tagged("SCRIPTWINDOW"), QString()) << log;
    ASSERT_NE(tagged("BOX1"), QString()) << "the script showed no box\n" << log;
    EXPECT_NE(tagged("BOX2"), QString()) << "OK goes on with the loop\n" << log;
    EXPECT_EQ(tagged("AFTERESCAPE"), QString()) << "Escape did not stop the script\n" << log;
    EXPECT_NE(tagged("BOX3"), QString()) << log;
    EXPECT_FALSE(all.contains(QStringLiteral("STILLRUNNING"))) << "the program ran on after SIGTERM\n" << log;
    EXPECT_EQ(tagged("EXIT"), QStringLiteral("0")) << log;
    EXPECT_FALSE(QImage(shot).isNull()) << shot.toStdString();
}

}  // namespace
