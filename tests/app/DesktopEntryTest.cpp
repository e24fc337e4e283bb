// The desktop entry, the MIME types and the installer script that makes them known to the
// user's desktop: the entry is valid and lists every type the image format table reads, the
// installer writes under a temporary XDG_DATA_HOME only what changed, and afterwards the desktop's
// own lookups (mimeinfo.cache, gio, Qt's MIME database in a child process) name Tavra and the
// pickup type. Parts that need desktop-file-utils, shared-mime-info or gio skip without them.
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "model/FileTypeMng.h"
#include "support/Sandbox.h"

namespace {

const QString kDesktopSource = QStringLiteral(TAVRA_SOURCE_DIR "/resources/desktop/tavra.desktop");
const QString kMimeSource = QStringLiteral(TAVRA_SOURCE_DIR "/resources/mime/tavra.xml");
const QString kInstaller = QStringLiteral(TAVRA_SOURCE_DIR "/scripts/install-desktop.sh");
const QString kPickupType = QStringLiteral("application/x-tavra-pickup");
const QString kPprefType = QStringLiteral("application/x-tavra-ppref");

QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The keys of one group of a desktop entry, as written (no unescaping).
std::map<QString, QString> DesktopGroup(const QByteArray& text, const QString& group) {
    std::map<QString, QString> keys;
    QString current;
    for (const QString& line : QString::fromUtf8(text).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1Char('['))) {
            current = line.mid(1, line.size() - 2);
            continue;
        }
        const int eq = line.indexOf(QLatin1Char('='));
        if (current == group && eq > 0) keys[line.left(eq)] = line.mid(eq + 1);
    }
    return keys;
}

struct ToolRun {
    bool started = false;
    int exitCode = -1;
    QString output;
};

// output: standard output and error together, or standard output alone with stdoutOnly.
ToolRun RunTool(const QString& program, const QStringList& arguments, const QProcessEnvironment& env,
                bool stdoutOnly = false) {
    ToolRun run;
    if (QStandardPaths::findExecutable(program).isEmpty() && !QFileInfo(program).isExecutable()) return run;
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(stdoutOnly ? QProcess::SeparateChannels : QProcess::MergedChannels);
    p.start(program, arguments);
    run.started = p.waitForStarted(10000);
    if (!run.started || !p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished(5000);
        run.started = false;
        return run;
    }
    run.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    run.output = QString::fromUtf8(p.readAllStandardOutput());
    return run;
}

bool HaveTool(const char* name) { return !QStandardPaths::findExecutable(QLatin1String(name)).isEmpty(); }

// A temporary home with its own data, config and runtime folders, and the program to point at
// (in a folder whose name holds a space and a quote, which the Exec line must survive).
class DesktopInstallTest : public ::testing::Test, public Sandbox {
protected:
    void SetUp() override {
        program = MakeFile(QStringLiteral("build dir \"1\"/tavra"), "#!/bin/sh\nexit 0\n").NativePath();
        QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), MakeFolder(QStringLiteral("home")).NativePath());
        env.insert(QStringLiteral("XDG_DATA_HOME"), Data(QString()));
        env.insert(QStringLiteral("XDG_DATA_DIRS"), Data(QString()) + QStringLiteral(":/usr/local/share:/usr/share"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), MakeFolder(QStringLiteral("config")).NativePath());
        env.remove(QStringLiteral("XDG_CONFIG_DIRS"));
        env.remove(QStringLiteral("XDG_CURRENT_DESKTOP"));
    }
    QString Data(const QString& relative) const { return Path(QStringLiteral("share/") + relative); }
    ToolRun Install() const { return RunTool(QStringLiteral("/bin/bash"), {kInstaller, program}, env); }

    QString program;
    QProcessEnvironment env;
};

TEST(DesktopEntryTest, EntryIsValidAndListsWhatTheProgramReads) {
    const QByteArray text = ReadAll(kDesktopSource);
    ASSERT_FALSE(text.isEmpty());
    const auto entry = DesktopGroup(text, QStringLiteral("Desktop Entry"));
    EXPECT_EQ(entry.at(QStringLiteral("Type")), QStringLiteral("Application"));
    EXPECT_EQ(entry.at(QStringLiteral("Name")), QStringLiteral("Tavra"));
    EXPECT_EQ(entry.at(QStringLiteral("Name[ja]")), QStringLiteral("タヴラ"));
    EXPECT_EQ(entry.at(QStringLiteral("Exec")), QStringLiteral("tavra %F"));
    EXPECT_EQ(entry.at(QStringLiteral("Icon")), QStringLiteral("tavra"));
    const auto action = DesktopGroup(text, QStringLiteral("Desktop Action startup-options"));
    EXPECT_EQ(action.at(QStringLiteral("Exec")), QStringLiteral("tavra --startup-options"));
    EXPECT_TRUE(action.count(QStringLiteral("Name[ja]")));
    EXPECT_TRUE(entry.at(QStringLiteral("Actions")).split(QLatin1Char(';')).contains(QStringLiteral("startup-options")));

    // Every extension of the image format table reaches a listed type (or one of its aliases),
    // and nothing else is listed but folders and the program's own documents.
    const QStringList listed = entry.at(QStringLiteral("MimeType")).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    std::set<QString> reached = {QStringLiteral("inode/directory"), kPickupType, kPprefType};
    const QMimeDatabase db;
    for (const QString& line : FileTypeMng::DefinitionText().split(QChar(13))) {
        const QStringList fields = line.split(QLatin1Char(','));
        ASSERT_EQ(fields.size(), 3) << line.toStdString();
        for (const QString& extension : fields[2].split(QLatin1Char('/'))) {
            const QMimeType type = db.mimeTypeForFile(QStringLiteral("x.") + extension, QMimeDatabase::MatchExtension);
            if (type.isDefault()) continue;  // no desktop type knows this spelling
            QStringList names = type.aliases();
            names << type.name();
            const auto hit = std::find_if(names.begin(), names.end(), [&](const QString& n) { return listed.contains(n); });
            EXPECT_NE(hit, names.end()) << extension.toStdString() << " (" << type.name().toStdString() << ") is not listed";
            if (hit != names.end()) reached.insert(*hit);
        }
    }
    for (const QString& type : listed) EXPECT_TRUE(reached.count(type)) << type.toStdString() << " is read by nothing";
    for (const QString& type : {QStringLiteral("inode/directory"), kPickupType, kPprefType, QStringLiteral("image/jpeg")})
        EXPECT_TRUE(listed.contains(type)) << type.toStdString();
    EXPECT_EQ(std::set<QString>(listed.begin(), listed.end()).size(), size_t(listed.size())) << "listed twice";

    // The MIME package declares both of the program's document types by their globs.
    QXmlStreamReader xml(ReadAll(kMimeSource));
    std::map<QString, QString> globs;
    QString type;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        if (xml.name() == QLatin1String("mime-type")) type = xml.attributes().value(QLatin1String("type")).toString();
        if (xml.name() == QLatin1String("glob")) globs[type] = xml.attributes().value(QLatin1String("pattern")).toString();
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_EQ(globs[kPickupType], QStringLiteral("*.pickup"));
    EXPECT_EQ(globs[kPprefType], QStringLiteral("*.ppref"));

    if (!HaveTool("desktop-file-validate")) GTEST_SKIP() << "desktop-file-validate is not installed";
    const ToolRun valid = RunTool(QStringLiteral("desktop-file-validate"), {kDesktopSource}, QProcessEnvironment::systemEnvironment());
    EXPECT_EQ(valid.exitCode, 0) << valid.output.toStdString();
    EXPECT_TRUE(valid.output.trimmed().isEmpty()) << valid.output.toStdString();
}

// The installer points Exec at the program, writes nothing a second time, and chooses no default.
TEST_F(DesktopInstallTest, InstallsOnceWithExecPointingAtTheProgram) {
    const ToolRun first = Install();
    ASSERT_TRUE(first.started);
    ASSERT_EQ(first.exitCode, 0) << first.output.toStdString();
    EXPECT_TRUE(first.output.isEmpty()) << first.output.toStdString();
    const QString entryPath = Data(QStringLiteral("applications/tavra.desktop"));
    const QStringList installed = {entryPath, Data(QStringLiteral("mime/packages/tavra.xml")),
                                   Data(QStringLiteral("icons/hicolor/16x16/apps/tavra.png")),
                                   Data(QStringLiteral("icons/hicolor/256x256/apps/tavra.png")),
                                   Data(QStringLiteral("icons/hicolor/scalable/apps/tavra.svg"))};
    for (const QString& path : installed) ASSERT_TRUE(QFileInfo(path).isFile()) << path.toStdString();
    EXPECT_EQ(ReadAll(Data(QStringLiteral("mime/packages/tavra.xml"))), ReadAll(kMimeSource));

    // In the Exec value a backslash is written doubled, so the quote inside the path reads \\".
    QString quoted = program;
    quoted.replace(QLatin1String("\""), QLatin1String("\\\\\""));
    quoted = QLatin1Char('"') + quoted + QLatin1Char('"');
    const QByteArray entry = ReadAll(entryPath);
    EXPECT_EQ(DesktopGroup(entry, QStringLiteral("Desktop Entry")).at(QStringLiteral("Exec")), quoted + QStringLiteral(" %F"));
    EXPECT_EQ(DesktopGroup(entry, QStringLiteral("Desktop Action startup-options")).at(QStringLiteral("Exec")),
              quoted + QStringLiteral(" --startup-options"));
    if (HaveTool("desktop-file-validate")) {
        const ToolRun valid = RunTool(QStringLiteral("desktop-file-validate"), {entryPath}, env);
        EXPECT_EQ(valid.exitCode, 0) << valid.output.toStdString();
    }

    std::map<QString, QDateTime> written;
    for (const QString& path : installed) written[path] = QFileInfo(path).lastModified();
    const ToolRun second = Install();
    ASSERT_EQ(second.exitCode, 0) << second.output.toStdString();
    for (const QString& path : installed) EXPECT_EQ(QFileInfo(path).lastModified(), written[path]) << path.toStdString();
    EXPECT_EQ(ReadAll(entryPath), entry);

    // No default was chosen: no mimeapps.list anywhere, no left-over temporary file.
    QDirIterator it(Root().NativePath(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString name = QFileInfo(it.next()).fileName();
        EXPECT_NE(name, QStringLiteral("mimeapps.list")) << it.filePath().toStdString();
        EXPECT_FALSE(name.startsWith(QStringLiteral(".tavra-install"))) << it.filePath().toStdString();
    }

    // A relative program path installs nothing.
    Sandbox other;
    QProcessEnvironment otherEnv = env;
    otherEnv.insert(QStringLiteral("XDG_DATA_HOME"), other.Path(QStringLiteral("share")));
    const ToolRun relative = RunTool(QStringLiteral("/bin/bash"), {kInstaller, QStringLiteral("build/tavra")}, otherEnv);
    EXPECT_EQ(relative.exitCode, 0);
    EXPECT_FALSE(QFileInfo::exists(other.Path(QStringLiteral("share"))));
}

// After installing, the desktop's open-with lookups list Tavra for pictures and folders.
TEST_F(DesktopInstallTest, OpenWithListsTavraForPicturesAndFolders) {
    if (!HaveTool("update-desktop-database")) GTEST_SKIP() << "update-desktop-database is not installed";
    ASSERT_EQ(Install().exitCode, 0);
    std::map<QString, QStringList> cache;
    for (const QString& line : QString::fromUtf8(ReadAll(Data(QStringLiteral("applications/mimeinfo.cache")))).split(QLatin1Char('\n'))) {
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq > 0) cache[line.left(eq)] = line.mid(eq + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    }
    for (const QString& type : {QStringLiteral("image/jpeg"), QStringLiteral("image/png"), QStringLiteral("inode/directory"), kPickupType})
        EXPECT_TRUE(cache[type].contains(QStringLiteral("tavra.desktop"))) << type.toStdString();

    if (!HaveTool("gio")) GTEST_SKIP() << "gio is not installed";
    for (const QString& type : {QStringLiteral("image/jpeg"), QStringLiteral("inode/directory")}) {
        const ToolRun lookup = RunTool(QStringLiteral("gio"), {QStringLiteral("mime"), type}, env);
        ASSERT_EQ(lookup.exitCode, 0) << lookup.output.toStdString();
        const int registered = lookup.output.indexOf(QStringLiteral("Registered applications:"));
        ASSERT_GE(registered, 0) << lookup.output.toStdString();
        EXPECT_GT(lookup.output.indexOf(QStringLiteral("tavra.desktop"), registered), registered) << lookup.output.toStdString();
    }
}

// After installing, the MIME database names the program's documents: shared-mime-info through gio,
// and Qt's own database in a child process (tests/support/MimeProbe.cpp: Qt reads its folders
// once per process).
TEST_F(DesktopInstallTest, MimeDatabaseKnowsThePickupAndSettingsTypes) {
    if (!HaveTool("update-mime-database")) GTEST_SKIP() << "update-mime-database is not installed";
    ASSERT_EQ(Install().exitCode, 0);
    ASSERT_TRUE(QFileInfo(Data(QStringLiteral("mime/mime.cache"))).isFile());
    const QString pickup = MakeFile(QStringLiteral("files/x.pickup"), "1=/home/a.jpg\n").NativePath();
    const QString ppref = MakeFile(QStringLiteral("files/style.ppref"), "!Format=[PlanePrefs]\n").NativePath();
    const QString jpeg = MakeFile(QStringLiteral("files/photo.jpg"), "\xFF\xD8\xFF\xE0").NativePath();

    const ToolRun probe = RunTool(QStringLiteral(TAVRA_MIME_PROBE), {pickup, ppref, jpeg}, env, true);
    ASSERT_TRUE(probe.started);
    ASSERT_EQ(probe.exitCode, 0) << probe.output.toStdString();
    EXPECT_EQ(probe.output.split(QLatin1Char('\n'), Qt::SkipEmptyParts), QStringList({kPickupType, kPprefType, QStringLiteral("image/jpeg")}));

    if (!HaveTool("gio")) GTEST_SKIP() << "gio is not installed";
    const ToolRun info = RunTool(QStringLiteral("gio"), {QStringLiteral("info"), QStringLiteral("-a"), QStringLiteral("standard::content-type"), pickup}, env);
    ASSERT_EQ(info.exitCode, 0) << info.output.toStdString();
    EXPECT_TRUE(info.output.contains(QStringLiteral("standard::content-type: ") + kPickupType)) << info.output.toStdString();
}

}  // namespace
