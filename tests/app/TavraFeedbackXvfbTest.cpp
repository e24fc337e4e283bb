// The real program under Xvfb with a fresh profile whose maker's server is an HTTP server this
// test runs on 127.0.0.1: the first-run splash shows while the program starts and stays (only the
// user closes it); "アップデートを確認..." in the Help menu shows the checking window while the
// server takes its time, then the new-version window. The version check asks the loopback server
// only: the stored last check is recent, so the start-up check is not due.
// Needs Xvfb, xdotool, xwininfo and import (ImageMagick); skipped without them or without the
// built program. Screen pictures: build/screens/feedback-program-*.png.
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include "feedback/LoopbackHttpServer.h"
#include "foundation/AtomicSave.h"
#include "settings/AppPref.h"
#include "settings/AppSettings.h"
#include "support/ProgramRunEnvironment.h"
#include "support/Sandbox.h"
#include "support/ScopedEnv.h"
#include "support/XvfbWindowScript.h"
#include "support/ScopedReset.h"

namespace {

const char* const kFeedbackScript = R"SH(
titled_all() { xwininfo -root -tree 2>/dev/null | grep -F -e "\"$1\"" -e "\"$1 — タヴラ\"" | awk '{print $1}'; }
titled() { titled_all "$1" | head -n 1; }
# A window of the title that was not there before (the ids in $2).
titled_new() { for id in $(titled_all "$1"); do case " $2 " in *" $id "*) ;; *) echo "$id"; return ;; esac; done; }
wait_titled() {
  w=""; i=0
  while [ -z "$w" ] && [ $i -lt 200 ]; do sleep 0.1; i=$((i + 1)); w=$(titled "$1"); done
  echo "$w"
}
"$TAVRA_EXE" >"$TAVRA_LOG" 2>&1 &
pid=$!
s=$(wait_titled "タヴラについて")
echo "SPLASH $s"
h=$(wait_window home)
echo "HOMEWIN $h"
if [ -z "$h" ]; then kill -KILL $pid; wait $pid; cat "$TAVRA_LOG"; exit 3; fi
sleep 3
# No window manager keeps the floating splash above the folder window here: raise it for the look.
xdotool windowraise "$s"; sleep 0.3
import -window root "$SHOT_SPLASH"
echo "SPLASHSTILL $(titled "タヴラについて")"
before=$(titled_all "タヴラ" | tr '\n' ' ')
c=""; n=0
while [ -z "$c" ] && [ $n -lt 4 ]; do
  xdotool mousemove --window "$h" 12 300 click 1; sleep 0.5
  # Alt takes the menu bar; Left wraps to the last title, Help; its second row is the check.
  xdotool key alt; sleep 0.4; xdotool key Left; sleep 0.3; xdotool key Down; sleep 0.3; xdotool key Down; sleep 0.3
  xdotool key Return
  i=0
  while [ -z "$c" ] && [ $i -lt 30 ]; do sleep 0.1; i=$((i + 1)); c=$(titled_new "タヴラ" "$before"); done
  n=$((n + 1))
done
echo "CHECKING $c"
sleep 0.3
import -window root "$SHOT_CHECKING"
r=$(wait_titled "新しいバージョンが見つかりました")
echo "NEWVERSION $r"
sleep 0.5
import -window root "$SHOT_NEW"
if [ -n "$c" ] && xwininfo -id "$c" 2>/dev/null | grep -q "IsViewable"; then echo "CHECKINGAFTER open"; else echo "CHECKINGAFTER closed"; fi
kill -KILL $pid
wait $pid
)SH";

TEST(TavraFeedbackXvfbTest, SplashAndTheCheckAskedForFromTheMenu) {
    const QString skip = XvfbProgramSkipReason({"Xvfb", "xdotool", "xwininfo", "import"});
    if (!skip.isEmpty()) GTEST_SKIP() << skip.toStdString();

    Sandbox box;
    for (const char* sub : {"home/Desktop", "config", "data", "cache"}) box.MakeFolder(QString::fromLatin1(sub));
    int requests = 0;
    LoopbackHttpServer server([&](const LoopbackRequest&) {
        ++requests;
        LoopbackResponse page = LoopbackResponse::Page(200, "!ver=0510\n!url=http://127.0.0.1/\n!msg:\nタヴラ 5.1.0\n!end\n");
        page.delayMs = 2500;  // the checking window stays up meanwhile
        return page;
    });
    {
        // The fresh profile: the maker's server on loopback and a recent check.
        ScopedEnv env;
        env.Set("XDG_CONFIG_HOME", box.Path(QStringLiteral("config")));
        ScopedReset<&AppPref::ReleaseAppPref> freshStore;
        AppPref::InitAppPref();
        AppPref::AppPref_SetPref(AppSettings::MakerServerKey(), QString::fromLatin1(server.Base()));
        auto verCheck = std::make_shared<Dictionary>();
        verCheck->SetValue(QStringLiteral("CompVer"), int32_t(100));
        verCheck->SetValue(QStringLiteral("LastCheckDate"), double(QDateTime::currentSecsSinceEpoch()));
        AppPref::AppPref_SetDict(QStringLiteral("VerCheckMng"), verCheck);
        // The save stores the running version as the last opened one: 0 here, a first start.
        const QString was = QCoreApplication::applicationVersion();
        QCoreApplication::setApplicationVersion(QStringLiteral("0.0.0"));
        AppPref::SaveAppPref();
        QCoreApplication::setApplicationVersion(was);
        AtomicSave::WaitForBackgroundSaves();
    }
    QDir().mkpath(QStringLiteral(TAVRA_SCREENS_DIR));
    QProcessEnvironment env = ProgramRunEnvironment(box);
    env.insert(QStringLiteral("TAVRA_EXE"), XvfbProgramPath());
    env.insert(QStringLiteral("TAVRA_LOG"), box.Path(QStringLiteral("run.log")));
    env.insert(QStringLiteral("SHOT_SPLASH"), QStringLiteral(TAVRA_SCREENS_DIR "/feedback-program-splash.png"));
    env.insert(QStringLiteral("SHOT_CHECKING"), QStringLiteral(TAVRA_SCREENS_DIR "/feedback-program-checking.png"));
    env.insert(QStringLiteral("SHOT_NEW"), QStringLiteral(TAVRA_SCREENS_DIR "/feedback-program-newversion.png"));
    QProcess xvfb;
    xvfb.setProcessEnvironment(env);
    xvfb.setProcessChannelMode(QProcess::MergedChannels);
    StartUnderXvfb(xvfb, QString::fromUtf8(kXvfbWindowFunctions) + QString::fromUtf8(kFeedbackScript));
    // The server answers from this event loop while the script runs.
    QElapsedTimer clock;
    clock.start();
    while (!xvfb.waitForFinished(20) && clock.elapsed() < 150000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    if (xvfb.state() != QProcess::NotRunning) {
        xvfb.kill();
        xvfb.waitForFinished();
        ADD_FAILURE() << "the run under Xvfb did not end";
    }
    const QString all = QString::fromUtf8(xvfb.readAll());
    const std::string log = all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("SPLASH 0x"))) << log;
    EXPECT_TRUE(all.contains(QStringLiteral("SPLASHSTILL 0x"))) << log;
    EXPECT_TRUE(all.contains(QStringLiteral("CHECKING 0x"))) << log;
    EXPECT_TRUE(all.contains(QStringLiteral("NEWVERSION 0x"))) << log;
    // The checking window has closed once the new version was reported.
    EXPECT_TRUE(all.contains(QStringLiteral("CHECKINGAFTER closed"))) << log;
    EXPECT_EQ(requests, 1) << log;
}

}  // namespace
