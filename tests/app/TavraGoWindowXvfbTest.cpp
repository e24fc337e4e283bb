// The real program under Xvfb on a fresh profile: the Go window ("指定フォルダへ移動...", Ctrl+Shift+G)
// typed into until its text matches nothing, then Return. A folder the earlier text had picked
// must not open: the folder window keeps showing the folder it showed before.
//
// Needs Xvfb, xdotool and xwininfo; without them, or without the built program next to the test
// folders, the test is skipped.
#include <QProcessEnvironment>
#include <QString>

#include <gtest/gtest.h>

#include "support/ProgramRunEnvironment.h"
#include "support/Sandbox.h"
#include "support/XvfbWindowScript.h"

namespace {

// Opens "visited" (it joins the history), goes home (Ctrl+Shift+H), opens the Go window, types
// "visi" (the history's row for "visited" is picked) and then "zzz" (no row), presses Return.
// Prints "HOME <id>" for the folder window at home, "GO <id>" for the Go window, "GONE yes|no"
// (the Go window went with Return), "AFTER <title>" for the folder window's title once a second Go
// window has shown (the program has handled everything before it) and "EXIT <status>". Waits are
// bounded polls.
const char* const kGoScript = R"SH(
go_window() { window_named 移動; }
wait_go() { wait_window 移動; }
"$TAVRA_EXE" "$HOME/visited" >"$BOX/run.log" 2>&1 &
pid=$!
visited=$(wait_window visited)
echo "VISITED $visited"
# No window manager gives the focus here: a click into the grid's empty part does (the first
# start's splash stands beside it).
xdotool mousemove --window "$visited" 400 500 click 1; sleep 0.5
xdotool key ctrl+shift+h
home=$(wait_window home)
echo "HOME $home"
xdotool mousemove --window "$home" 400 500 click 1; sleep 0.5
xdotool key ctrl+shift+g
go=$(wait_go)
echo "GO $go"
if [ -n "$go" ]; then
  xdotool mousemove --window "$go" 150 25 click 1; sleep 0.3
  xdotool type --delay 80 "visi"
  sleep 0.5
  xdotool type --delay 80 "zzz"
  sleep 0.5
  xdotool key Return
  i=0
  while [ -n "$(go_window)" ] && [ $i -lt 50 ]; do sleep 0.1; i=$((i + 1)); done
  if [ -z "$(go_window)" ]; then echo "GONE yes"; else echo "GONE no"; fi
  # A second Go window shows once the program has handled all that came before it.
  xdotool mousemove --window "$home" 400 500 click 1; sleep 0.5
  xdotool key ctrl+shift+g
  again=$(wait_go)
  echo "AFTER $(xwininfo -id "$home" 2>/dev/null | sed -n 's/^xwininfo: Window id: [^ ]* "\(.*\)"$/\1/p')"
  [ -n "$again" ] && { xdotool mousemove --window "$again" 150 25 click 1; sleep 0.3; xdotool key Escape; sleep 0.5; }
fi
xdotool mousemove --window "$home" 400 500 click 1; sleep 0.5
xdotool key ctrl+q
i=0
while kill -0 $pid 2>/dev/null && [ $i -lt 200 ]; do sleep 0.1; i=$((i + 1)); done
if kill -0 $pid 2>/dev/null; then echo "NOQUIT"; kill -KILL $pid; fi
wait $pid
echo "EXIT $?"
)SH";

TEST(TavraGoWindowXvfbTest, ATextThatMatchesNothingOpensNoFolderOnReturn) {
    const QString skip = XvfbProgramSkipReason({"Xvfb", "xdotool", "xwininfo"});
    if (!skip.isEmpty()) GTEST_SKIP() << skip.toStdString();

    Sandbox box;
    box.MakeFolder(QStringLiteral("home/visited"));
    box.MakeFolder(QStringLiteral("config"));
    box.MakeFolder(QStringLiteral("data"));
    box.MakeFolder(QStringLiteral("cache"));
    QProcessEnvironment env = ProgramRunEnvironment(box);
    env.insert(QStringLiteral("TAVRA_EXE"), XvfbProgramPath());
    env.insert(QStringLiteral("BOX"), box.Path(QString()).chopped(1));
    const QString out = RunUnderXvfb(env, QString::fromUtf8(kGoScript), 180000);
    const std::string log = out.toStdString() + "\n" + box.Read(QStringLiteral("run.log")).toStdString();
    ASSERT_NE(XvfbTagged(out, QStringLiteral("HOME")), QString()) << log;
    ASSERT_NE(XvfbTagged(out, QStringLiteral("GO")), QString()) << "no Go window\n" << log;
    EXPECT_EQ(XvfbTagged(out, QStringLiteral("GONE")), QStringLiteral("yes")) << log;
    EXPECT_EQ(XvfbTagged(out, QStringLiteral("AFTER")), QStringLiteral("home — タヴラ")) << log;
    EXPECT_FALSE(out.contains(QStringLiteral("NOQUIT"))) << log;
    EXPECT_EQ(XvfbTagged(out, QStringLiteral("EXIT")), QStringLiteral("0")) << log;
}

}  // namespace
