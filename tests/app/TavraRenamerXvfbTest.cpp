// The real program under Xvfb renames a folder's selection through the rename command: "tavra
// <folder>" opens the folder window on three files named in upper case ("alpha.JPG", "beta.JPG",
// "gamma.JPG"); a click on alpha and a shift-click on gamma choose two of them; the menu bar is
// walked by keyboard to "オプション" / "ファイル名の一括編集..."; the file list window opens with
// the library's first rule (the extension in lower case) and Return ("実行") renames. The two
// chosen files then carry "jpg", the third keeps its name, and each keeps its contents; a chosen
// name that is no UTF-8 keeps its bytes (listed with `ls -b`).
// Needs Xvfb, xdotool, xwininfo and import (ImageMagick); skipped without them or without the
// built program. The screen picture goes to build/screens/renamer-program.png.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include "support/ProgramRunEnvironment.h"
#include "support/Sandbox.h"
#include "support/XvfbWindowScript.h"

namespace {

const char* const kRenameScript = R"SH(
"$TAVRA_EXE" "$PICTURES" >"$TAVRA_LOG" 2>&1 &
pid=$!
w=$(wait_window shots)
if [ -z "$w" ]; then echo "NOFOLDER"; kill -KILL $pid; wait $pid; cat "$TAVRA_LOG"; exit 3; fi
echo "FOLDERWIN $w"
sleep 2
# The first three grid cells stand at 287, 426 and 565 (x) and 165 (y) of the window.
xdotool mousemove --window "$w" 287 165 click 1
sleep 0.5
xdotool keydown shift; xdotool mousemove --window "$w" 565 165 click 1; xdotool keyup shift
sleep 0.5
list=""; n=0
while [ -z "$list" ] && [ $n -lt 4 ]; do
  # Alt takes the menu bar; the sixth title is オプション; its second enabled row the command.
  xdotool key alt; sleep 0.4
  for i in 1 2 3 4 5; do xdotool key Right; sleep 0.15; done
  xdotool key Down; sleep 0.3; xdotool key Down; sleep 0.3; xdotool key Return
  j=0
  while [ -z "$list" ] && [ $j -lt 30 ]; do sleep 0.1; j=$((j + 1)); list=$(window_named "ファイル名の一括変更"); done
  n=$((n + 1))
done
echo "LISTWIN $list"
if [ -z "$list" ]; then kill -KILL $pid; wait $pid; cat "$TAVRA_LOG"; exit 4; fi
sleep 1
import -window root "$SHOT"
xdotool key Return
sleep 2
LC_ALL=C ls -b -A "$PICTURES" | sed 's/^/FILE /'
kill -KILL $pid
wait $pid
)SH";

TEST(TavraRenamerXvfbTest, TheRenameCommandRenamesTheChosenFiles) {
    const QString skip = XvfbProgramSkipReason({"Xvfb", "xdotool", "xwininfo", "import"});
    if (!skip.isEmpty()) GTEST_SKIP() << skip.toStdString();

    // The files by their bytes, and the names `ls -b` lists afterwards in the same order; the
    // second set holds a name that is no UTF-8 (Latin-1 "ä"), which keeps its byte.
    struct Case {
        QList<QByteArray> files;
        QStringList listed;
        const char* shot;
    } cases[] = {
        {{"alpha.JPG", "beta.JPG", "gamma.JPG"}, {"alpha.jpg", "beta.JPG", "gamma.jpg"}, "renamer-program.png"},
        {{"alpha.JPG", "beta.JPG", "g\xe4mma.JPG"}, {"alpha.jpg", "beta.JPG", "g\\344mma.jpg"}, "renamer-program-bytes.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shot);
        Sandbox box;
        box.MakeFolder(QStringLiteral("home/Desktop"));
        const QByteArray shots = QFile::encodeName(box.MakeFolder(QStringLiteral("shots")).AbsolutePath());
        for (const QByteArray& name : c.files) {
            const int fd = ::open((shots + '/' + name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            ASSERT_GE(fd, 0);
            const QByteArray contents = name.left(name.indexOf('.'));
            ASSERT_EQ(::write(fd, contents.constData(), size_t(contents.size())), ssize_t(contents.size()));
            ::close(fd);
        }
        QDir().mkpath(QStringLiteral(TAVRA_SCREENS_DIR));

        QProcessEnvironment env = ProgramRunEnvironment(box);
        env.insert(QStringLiteral("TAVRA_EXE"), XvfbProgramPath());
        env.insert(QStringLiteral("TAVRA_LOG"), box.Path(QStringLiteral("run.log")));
        env.insert(QStringLiteral("PICTURES"), box.Path(QStringLiteral("shots")));
        env.insert(QStringLiteral("SHOT"), QStringLiteral(TAVRA_SCREENS_DIR "/") + QLatin1String(c.shot));
        const QString all = RunUnderXvfb(env, QString::fromUtf8(kRenameScript), 120000);
        const std::string log = all.toStdString();
        QStringList files;
        for (const QString& line : all.split(QLatin1Char('\n')))
            if (line.startsWith(QStringLiteral("FILE "))) files << line.mid(5).trimmed();
        ASSERT_TRUE(all.contains(QStringLiteral("LISTWIN 0x"))) << log;
        EXPECT_EQ(files, c.listed) << log;
        // Each file keeps its contents; the renamed ones under their name with "jpg".
        for (qsizetype i = 0; i < c.files.size(); ++i) {
            QByteArray name = c.files[i];
            if (c.listed[i].endsWith(QStringLiteral(".jpg"))) name.replace(".JPG", ".jpg");
            QByteArray read;
            const int fd = ::open((shots + '/' + name).constData(), O_RDONLY | O_CLOEXEC);
            ASSERT_GE(fd, 0) << name.toStdString();
            char buffer[64];
            for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;) read.append(buffer, got);
            ::close(fd);
            EXPECT_EQ(read, name.left(name.indexOf('.')));
        }
        // The sandbox removes names it reads as text; these go by their bytes.
        QProcess::execute(QStringLiteral("rm"), {QStringLiteral("-rf"), box.Path(QStringLiteral("shots"))});
    }
}

}  // namespace
