// Opening a file in an application by its .desktop file: the Exec line split and filled in by
// freedesktop.org's .desktop rules, TryExec, and what reaches the launcher (a fake one here).
#include <gtest/gtest.h>

#include <QStringList>
#include <QUrl>

#include <optional>
#include <vector>

#include "platform/DesktopEntry.h"
#include "platform/DesktopLaunch.h"
#include "support/Sandbox.h"

namespace {

// `files` goes to ExpandExec beside an entry whose Exec line is `exec`; `expected` is the whole
// resulting list, program first, one item per argument.
struct ExecCase {
    const char* label;
    QString exec;
    QStringList files;
    std::optional<QStringList> expected;  // nullopt: the line is refused
};

// A shell would split this at the blank and the semicolon and run the `$(x)`, so the rows hold
// only if the path comes through whole, as one argument.
const QString kOdd = QStringLiteral("/tmp/p/a b;$(x).png");
const QString kTwo = QStringLiteral("/tmp/p/-two.jpg");

std::vector<ExecCase> execCases() {
    const QString oddUrl = QString::fromLatin1(QUrl::fromLocalFile(kOdd).toEncoded());
    return {
        {"single file", QStringLiteral("viewer %f"), {kOdd}, QStringList{"viewer", kOdd}},
        {"file list", QStringLiteral("viewer --all %F"), {kOdd, kTwo}, QStringList{"viewer", "--all", kOdd, kTwo}},
        {"single url", QStringLiteral("viewer %u"), {kOdd}, QStringList{"viewer", oddUrl}},
        {"url list", QStringLiteral("viewer %U"), {kOdd, kTwo},
         QStringList{"viewer", oddUrl, QStringLiteral("file:///tmp/p/-two.jpg")}},
        {"file inside an argument", QStringLiteral("viewer --open=%f"), {kOdd}, QStringList{"viewer", "--open=" + kOdd}},
        {"icon, name and location", QStringLiteral("viewer %i --title=%c %k %f"), {kOdd},
         QStringList{"viewer", "--icon", "viewer-icon", "--title=ビューア", "/apps/viewer.desktop", kOdd}},
        {"percent signs", QStringLiteral("viewer 100%% %%f %f"), {kOdd}, QStringList{"viewer", "100%", "%f", kOdd}},
        {"deprecated codes dropped", QStringLiteral("viewer %d %D %n %N %v %m %f"), {kOdd}, QStringList{"viewer", kOdd}},
        {"no file code: file appended", QStringLiteral("viewer --new-window"), {kOdd},
         QStringList{"viewer", "--new-window", kOdd}},
        {"no file, no file code", QStringLiteral("viewer %F"), {}, QStringList{"viewer"}},
        {"double quotes and their escapes", QStringLiteral(R"("/opt/my viewer/run" "say \"hi\" \$HOME \`x\` \\ \n" %f)"),
         {kOdd}, QStringList{"/opt/my viewer/run", R"(say "hi" $HOME `x` \ \n)", kOdd}},
        {"empty quoted argument kept", QStringLiteral(R"(viewer "" %f)"), {kOdd}, QStringList{"viewer", "", kOdd}},
        {"blanks and tabs separate", QStringLiteral("viewer \t  --a\t%f  "), {kOdd}, QStringList{"viewer", "--a", kOdd}},
        {"single quotes keep their text", QStringLiteral("sh -c 'exec viewer \"$1\"' sh %f"), {kOdd},
         QStringList{"sh", "-c", "exec viewer \"$1\"", "sh", kOdd}},
        {"backslash outside quotes", QStringLiteral(R"(my\ viewer %f)"), {kOdd}, QStringList{"my viewer", kOdd}},
        {"unterminated double quote", QStringLiteral(R"(viewer "open %f)"), {kOdd}, std::nullopt},
        {"unterminated single quote", QStringLiteral("viewer 'open %f"), {kOdd}, std::nullopt},
        {"trailing backslash", QStringLiteral("viewer %f \\"), {kOdd}, std::nullopt},
        {"empty line", QString(), {kOdd}, std::nullopt},
        {"only a removed code", QStringLiteral("%d"), {}, std::nullopt},
    };
}

// Builds the entry in memory, past DesktopEntry::Read, so `exec` counts as already free of the
// file's string escapes. `name` and `nameJa` differ, so the %c row also shows which of the two is
// taken.
DesktopEntry viewerEntry(const QString& exec) {
    DesktopEntry entry;
    entry.path = QStringLiteral("/apps/viewer.desktop");
    entry.readable = true;
    entry.name = QStringLiteral("Viewer");
    entry.nameJa = QStringLiteral("ビューア");
    entry.icon = QStringLiteral("viewer-icon");
    entry.exec = exec;
    return entry;
}

}  // namespace

TEST(DesktopLaunch, ExecExpansionTable) {
    for (const ExecCase& c : execCases()) {
        SCOPED_TRACE(c.label);
        const std::optional<QStringList> got = DesktopLaunch::ExpandExec(viewerEntry(c.exec), c.files);
        // Ends the test at the first row where only one side was refused; with the `continue`
        // below, both lists exist when they are compared.
        ASSERT_EQ(got.has_value(), c.expected.has_value());
        if (!got) continue;
        // The bar marks the argument borders: an empty argument shows as `viewer||/tmp/...`, a
        // path split at its blank as `a|b`. No expected argument contains a bar.
        EXPECT_EQ(got->join(QLatin1Char('|')).toStdString(), c.expected->join(QLatin1Char('|')).toStdString());
        // Beyond the text of the URL, decoding it must lead back to the path with its blank and
        // `$(x)`.
        if (c.exec == QLatin1String("viewer %u")) {
            EXPECT_EQ(QUrl(got->last()).toLocalFile(), c.files.first());  // one argument, back to the same file
        }
    }
}

TEST(DesktopLaunch, IconCodeWithoutIconAddsNothing) {
    DesktopEntry entry = viewerEntry(QStringLiteral("viewer %i %f"));
    // With an icon, %i makes two arguments, `--icon` and the name; without one both have to go,
    // leaving neither a lone `--icon` nor an empty argument.
    entry.icon.clear();
    EXPECT_EQ(DesktopLaunch::ExpandExec(entry, {kOdd}), (QStringList{"viewer", kOdd}));
}

// String escapes of the file come off before Exec's quoting: "\\\\" is one backslash inside
// quotes and "\\$" a dollar sign, as the freedesktop rules' own examples say.
TEST(DesktopLaunch, FileEscapesComeOffBeforeQuoting) {
    Sandbox box;
    // Backslashes come off in three steps. For `a\b`, eight in this literal are four in the file,
    // two after the file's string escapes and one after Exec's quoting. For `$x` it is four, two,
    // one, none. `\s` has to become a blank before the line is split, or the file would arrive as
    // part of a larger argument.
    box.MakeFile(QStringLiteral("odd.desktop"),
                 "[Desktop Entry]\nType=Application\nName=Odd\\sone\n"
                 "Exec=viewer \"a\\\\\\\\b\" \"\\\\$x\" \\s%f\n");
    const DesktopEntry entry = DesktopEntry::Read(box.Path(QStringLiteral("odd.desktop")));
    ASSERT_TRUE(entry.readable);
    EXPECT_EQ(entry.name, QStringLiteral("Odd one"));
    EXPECT_EQ(DesktopLaunch::ExpandExec(entry, {kOdd}), (QStringList{"viewer", "a\\b", "$x", kOdd}));
}

// The value comes in three shapes: empty, which passes because there is nothing to check; a bare
// name, found without its folder being given; and a path, which must be absolute and name an
// executable file.
TEST(DesktopLaunch, TryExec) {
    Sandbox box;
    box.MakeFile(QStringLiteral("plain"), "x");
    struct Case {
        QString tryExec;
        bool found;
    } cases[] = {
        {QString(), true},
        {QStringLiteral("sh"), true},
        {QStringLiteral("/bin/sh"), true},
        {QStringLiteral("tavra-no-such-program"), false},
        {QStringLiteral("/nonexistent/bin/viewer"), false},
        {box.Path(QStringLiteral("plain")), false},  // exists, not executable
        {QStringLiteral("bin/sh"), false},           // relative: never read against the current folder
    };
    for (const Case& c : cases) EXPECT_EQ(DesktopLaunch::TryExecFound(c.tryExec), c.found) << c.tryExec.toStdString();
}

namespace {

// Records what would be started, answering `answer`.
class FakeLauncher {
public:
    // SetLauncher hands back the launcher it replaces, kept here for the destructor. The lambda
    // holds `this`, so the object must stay where it was built while it is installed.
    FakeLauncher() {
        m_previous = DesktopLaunch::SetLauncher([this](const DesktopLaunch::Command& command) {
            commands.push_back(command);
            return answer;
        });
    }
    // Putting the former launcher back keeps later tests from calling into a destroyed object,
    // also when an ASSERT leaves the test early.
    ~FakeLauncher() { DesktopLaunch::SetLauncher(std::move(m_previous)); }
    std::vector<DesktopLaunch::Command> commands;
    // Read at each launch, so a test can change it between two OpenFile calls.
    bool answer = true;

private:
    DesktopLaunch::Launcher m_previous;
};

}  // namespace

TEST(DesktopLaunch, OpenFileHandsTheLauncherOneArgumentPerFile) {
    Sandbox box;
    const FolderItem odd = box.MakeFile(QStringLiteral("a b;$(x).png"), "x");
    box.MakeFile(QStringLiteral("viewer.desktop"),
                 "[Desktop Entry]\nType=Application\nName=Viewer\nExec=viewer --open %f\nPath=/tmp\n");
    FakeLauncher launcher;
    EXPECT_EQ(DesktopLaunch::OpenFile(box.Path(QStringLiteral("viewer.desktop")), odd.AbsolutePath()),
              DesktopLaunch::Result::Started);
    ASSERT_EQ(launcher.commands.size(), 1u);
    // The first item of the expanded line becomes the program; `arguments` starts after it.
    EXPECT_EQ(launcher.commands[0].program, QStringLiteral("viewer"));
    EXPECT_EQ(launcher.commands[0].arguments, (QStringList{"--open", odd.AbsolutePath()}));
    EXPECT_EQ(launcher.commands[0].workingDirectory, QStringLiteral("/tmp"));
}

TEST(DesktopLaunch, FailuresStartNothingOrAreAnswered) {
    Sandbox box;
    const QString file = box.MakeFile(QStringLiteral("p.png"), "x").AbsolutePath();
    box.MakeFile(QStringLiteral("gone-program.desktop"),
                 "[Desktop Entry]\nType=Application\nName=G\nTryExec=tavra-no-such-program\nExec=viewer %f\n");
    box.MakeFile(QStringLiteral("broken.desktop"), "[Desktop Entry]\nType=Application\nName=B\nExec=viewer \"%f\n");
    // A program with a slash but no root is refused, as in the TryExec table, rather than looked
    // for under the current folder.
    box.MakeFile(QStringLiteral("relative.desktop"), "[Desktop Entry]\nType=Application\nName=R\nExec=bin/viewer %f\n");
    box.MakeFile(QStringLiteral("fine.desktop"), "[Desktop Entry]\nType=Application\nName=F\nExec=viewer %f\n");
    FakeLauncher launcher;
    using R = DesktopLaunch::Result;
    EXPECT_EQ(DesktopLaunch::OpenFile(box.Path(QStringLiteral("missing.desktop")), file), R::EntryMissing);
    EXPECT_EQ(DesktopLaunch::OpenFile(box.Path(QStringLiteral("gone-program.desktop")), file), R::NotInstalled);
    EXPECT_EQ(DesktopLaunch::OpenFile(box.Path(QStringLiteral("broken.desktop")), file), R::BadCommand);
    EXPECT_EQ(DesktopLaunch::OpenFile(box.Path(QStringLiteral("relative.desktop")), file), R::BadCommand);
    EXPECT_TRUE(launcher.commands.empty());
    // From here the entry is fine and the launcher itself says no: the command is recorded once
    // and the refusal comes back as StartFailed.
    launcher.answer = false;
    EXPECT_EQ(DesktopLaunch::OpenFile(box.Path(QStringLiteral("fine.desktop")), file), R::StartFailed);
    EXPECT_EQ(launcher.commands.size(), 1u);
}
