#pragma once
// Shell functions for test scripts that run the built program under xvfb-run: `window_named NAME`
// prints the X window id of the program's window titled "NAME — タヴラ" (empty when none),
// `wait_window NAME` polls for it up to 30 s. A script is this text followed by its own.
// XvfbProgramSkipReason tells why such a test cannot run here (a missing tool, or the program not
// built), empty when it can; XvfbProgramPath is the built program. StartUnderXvfb runs a script on
// a fresh 1280x800 Xvfb whose display number the server picks itself (-displayfd), so runs side by
// side never race for one number (xvfb-run -a can: two runs may both pick :99); the server does
// not reset when its last client leaves (a program started in that moment could not connect).
// RunUnderXvfb does all of that with an environment and waits for the script's end; XvfbTagged
// reads a "TAG value" line of its output.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>

#include <gtest/gtest.h>

#include <initializer_list>
inline constexpr const char kXvfbWindowFunctions[] = R"SH(
window_named() {
  xwininfo -root -tree 2>/dev/null | grep -F -- "\"$1 — タヴラ\"" | awk '{print $1}' | head -n 1
}
wait_window() {
  w=""; i=0
  while [ -z "$w" ] && [ $i -lt 300 ]; do sleep 0.1; i=$((i + 1)); w=$(window_named "$1"); done
  echo "$w"
}
)SH";

inline constexpr const char kXvfbRunner[] = R"SH(
numfile=$(mktemp)
Xvfb -displayfd 3 -nolisten tcp -noreset -screen 0 1280x800x24 3>"$numfile" >"$numfile.log" 2>&1 &
xpid=$!
i=0
while [ ! -s "$numfile" ] && [ $i -lt 300 ] && kill -0 $xpid 2>/dev/null; do sleep 0.1; i=$((i + 1)); done
num=$(head -n 1 "$numfile"); rm -f "$numfile"
if [ -z "$num" ]; then echo "NOXVFB"; cat "$numfile.log"; rm -f "$numfile.log"; kill $xpid 2>/dev/null; exit 1; fi
echo "XVFB :$num"
DISPLAY=":$num" sh -c "$1"; rc=$?
if ! kill -0 $xpid 2>/dev/null; then echo "XVFB ENDED EARLY"; cat "$numfile.log"; fi
kill $xpid 2>/dev/null; wait $xpid 2>/dev/null
rm -f "$numfile.log"
exit $rc
)SH";

inline void StartUnderXvfb(QProcess& process, const QString& script) {
    process.start(QStringLiteral("sh"), {QStringLiteral("-c"), QString::fromUtf8(kXvfbRunner), QStringLiteral("xvfb"), script});
}

inline QString XvfbProgramPath() { return QDir::cleanPath(QStringLiteral(TAVRA_SCREENS_DIR "/../tavra")); }

inline QString XvfbProgramSkipReason(std::initializer_list<const char*> tools) {
    for (const char* tool : tools)
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            return QString::fromLatin1(tool) + QStringLiteral(" is not installed");
    if (!QFile::exists(XvfbProgramPath())) return QStringLiteral("the program is not built: ") + XvfbProgramPath();
    return QString();
}

// Runs the window functions and then the script under a fresh Xvfb with this environment; the
// script's output, standard error included. A run past the time is killed and fails the test.
inline QString RunUnderXvfb(const QProcessEnvironment& env, const QString& script, int timeoutMs) {
    QProcess xvfb;
    xvfb.setProcessEnvironment(env);
    xvfb.setProcessChannelMode(QProcess::MergedChannels);
    StartUnderXvfb(xvfb, QString::fromUtf8(kXvfbWindowFunctions) + script);
    if (!xvfb.waitForFinished(timeoutMs)) {
        xvfb.kill();
        xvfb.waitForFinished();
        ADD_FAILURE() << "the run under Xvfb did not end";
    }
    return QString::fromUtf8(xvfb.readAll());
}

// The rest of the first output line that is the tag and a blank, trimmed (empty when none).
inline QString XvfbTagged(const QString& output, const QString& tag) {
    for (const QString& line : output.split(QLatin1Char('\n')))
        if (line.startsWith(tag + QLatin1Char(' '))) return line.mid(tag.size() + 1).trimmed();
    return QString();
}
