// The kept file types answer exactly as QMimeDatabase does: for files of every kind of name and
// content, asked fresh and again, in both orders (the first name of a kind is the one whose answer
// is kept), by name alone over every pattern of the database, and from several threads at once.
#include <gtest/gtest.h>

#include <QFile>
#include <QHash>
#include <QMimeDatabase>
#include <QMimeType>

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <future>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "framework/Clock.h"
#include "framework/FolderItem.h"
#include "platform/DesktopApplications.h"
#include "platform/MimeTypes.h"
#include "platform/Thumbnailer.h"
#include "support/Sandbox.h"
#include "support/ScopedEnv.h"
#include "support/UserFolders.h"

namespace {

const QByteArray kJpegHead("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00", 20);
const QByteArray kPngHead("\x89PNG\r\n\x1A\n\x00\x00\x00\x0DIHDR\x00\x00\x00\x01\x00\x00\x00\x01\x08\x02\x00\x00\x00", 29);
const QByteArray kBinary("\x00\x01\x02\x03\xFE\xFF\x00\x10junk\x00\x00", 14);

struct FileCase {
    const char* name;  // UTF-8
    QByteArray contents;
};

// Names of every shape the patterns see: plain, upper-case and double extensions, man pages,
// literals, prefixes, dot-files, no extension, unknown extensions, names outside ASCII, names
// whose patterns disagree (the content chooses) and names whose content alone decides.
const std::vector<FileCase>& FileCases() {
    static const std::vector<FileCase> cases = {
        {"photo.jpg", kJpegHead},          {"PHOTO.JPG", kJpegHead},        {"second.jpg", QByteArray()},
        {"picture.PNG", kPngHead},         {"jpeg-inside.png", kJpegHead},  {"noext", kPngHead},
        {"noext-text", "plain words\n"},   {"noext-binary", kBinary},       {"empty", QByteArray()},
        {"item 000001.dat", QByteArray()}, {"item 000002.dat", kBinary},    {"item 000003.dat", "text\n"},
        {"a.tar.gz", kBinary},             {"b.TAR.GZ", kBinary},           {"c.gz", kBinary},
        {"d.tar.gz.part", kBinary},        {"ls.1", ".TH LS 1\n"},          {"cat.1", QByteArray()},
        {"x.3", kBinary},                  {"x.C", "int x;\n"},             {"y.c", "int y;\n"},
        {"z.cpp", "int z;\n"},             {".bashrc", "alias l=ls\n"},     {".hidden.txt", "x\n"},
        {".txt", "x\n"},                   {"Makefile", "all:\n"},          {"makefile", "all:\n"},
        {"MAKEFILE", "all:\n"},            {"Makefile.am", "x\n"},          {"README", "read me\n"},
        {"README.md", "# x\n"},            {"readme.txt", "x\n"},           {"core", kBinary},
        {"CORE", kBinary},                 {"file.unknownext123", kBinary}, {"名前.jpg", kJpegHead},
        {"写真.JPG", QByteArray()},        {"naïve.txt", "x\n"},            {"lib.so.1", kBinary},
        {"libfoo.so.12", kBinary},         {"123.vdr", kBinary},            {"x.anim1", kBinary},
        {"emoji\xF0\x9F\x98\x80.png", kPngHead}, {"\xC4\xB0stanbul.txt", "x\n"}, {"trailing~", "x\n"},
        {"objc.m", "@interface X\n@end\n"},      {"matlab.m", "function y = f(x)\n"}, {"keys.asc", "x\n"},
        {"video.ts", kBinary},             {"strings.ts", "<?xml version=\"1.0\"?>\n<TS></TS>\n"},
        {"page.HTML", "<html></html>\n"},  {"K\xE2\x84\xAA.txt", "x\n"},    {"a.b.c.d.e.f.g.h.txt", "x\n"},
    };
    return cases;
}

class MimeTypesFixture : public ::testing::Test {
protected:
    void SetUp() override {
        MimeTypes::Forget();
        for (const FileCase& c : FileCases()) paths.push_back(box.MakeFile(QString::fromUtf8(c.name), c.contents).NativePath());
        box.MakeFolder(QStringLiteral("folder.jpg"));
        paths.push_back(box.Path(QStringLiteral("folder.jpg")));
        box.MakeLink(QStringLiteral("link-to-folder.png"), box.Path(QStringLiteral("folder.jpg")));
        paths.push_back(box.Path(QStringLiteral("link-to-folder.png")));
        box.MakeLink(QStringLiteral("link.txt"), box.Path(QStringLiteral("photo.jpg")));
        paths.push_back(box.Path(QStringLiteral("link.txt")));
        box.MakeLink(QStringLiteral("broken.png"), box.Path(QStringLiteral("nowhere")));
        paths.push_back(box.Path(QStringLiteral("broken.png")));
        box.MakeSocket(QStringLiteral("socket.jpg"));
        paths.push_back(box.Path(QStringLiteral("socket.jpg")));
        if (::mkfifo(box.PathBytes(QStringLiteral("pipe.txt")).constData(), 0600) == 0)
            paths.push_back(box.Path(QStringLiteral("pipe.txt")));
        box.MakeFile(QStringLiteral("unreadable"), kPngHead);
        ::chmod(box.PathBytes(QStringLiteral("unreadable")).constData(), 0);
        paths.push_back(box.Path(QStringLiteral("unreadable")));
        for (const char* missing : {"missing.jpg", "missing-noext", "missing.m"})
            paths.push_back(box.Path(QString::fromUtf8(missing)));
        paths.push_back(box.Path(QString()));  // the folder itself, with a trailing slash
        paths.push_back(QString());
        const QMimeDatabase db;
        for (const QString& path : paths) expected.push_back(MimeTypeInfo::Of(db.mimeTypeForFile(path)));
    }
    void TearDown() override {
        ::chmod(box.PathBytes(QStringLiteral("unreadable")).constData(), 0600);
        MimeTypes::Forget();
    }

    Sandbox box;
    std::vector<QString> paths;
    std::vector<MimeTypeInfo> expected;
};

// The glob patterns of the system's database (XDG_DATA_DIRS names it), read from its globs2 ("weight:type:
// pattern[:flags]"). Qt's own list would come from the XML files of the folders it located last,
// up to five seconds ago: an earlier test's sandbox may have pointed it at a folder since removed.
QStringList DatabasePatterns() {
    QStringList patterns;
    const QString system = UserFolders::SystemData(QStringLiteral("mime"));
    QFile globs(system + QStringLiteral("/globs2"));
    if (system.isEmpty() || !globs.open(QIODevice::ReadOnly)) return patterns;
    while (!globs.atEnd()) {
        const QString line = QString::fromUtf8(globs.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
        const QStringList fields = line.split(QLatin1Char(':'));
        if (fields.size() >= 3 && !fields[2].isEmpty()) patterns.push_back(fields[2]);
    }
    patterns.removeDuplicates();
    return patterns;
}

// Every pattern-shaped name of the database (its suffixes and patterns with the wildcards filled
// in), in both cases and with prefixes, plus names no pattern matches.
std::vector<QString> PatternNames() {
    std::vector<QString> names;
    for (const QString& pattern : DatabasePatterns()) {
        QString filled = pattern;
        filled.replace(QLatin1Char('*'), QStringLiteral("x")).replace(QLatin1Char('?'), QStringLiteral("q"));
        filled.replace(QLatin1String("[1-9]"), QStringLiteral("7")).replace(QLatin1String("[0-9]"), QStringLiteral("0"));
        filled.replace(QLatin1String("[1-9j]"), QStringLiteral("j"));
        QString bare = pattern;  // the stars taking nothing: ".txt", "README"
        bare.remove(QLatin1Char('*')).replace(QLatin1Char('?'), QStringLiteral("q"));
        bare.replace(QLatin1String("[1-9]"), QStringLiteral("7")).replace(QLatin1String("[0-9]"), QStringLiteral("0"));
        for (const QString& name : {filled, bare, filled.toUpper(), filled.toLower(), QStringLiteral("IMG_1.") + filled,
                                    QStringLiteral("Makefile.") + filled, QStringLiteral("readme") + filled})
            names.push_back(name);
    }
    for (const char* plain : {"noext", "x.unknown", "x.JPG.unknown", ".profile", "a.1", "a.10", "a.so.1.2", "Readme"})
        names.push_back(QString::fromUtf8(plain));
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

}  // namespace

void PrintTo(const MimeTypeInfo& type, std::ostream* os) {
    *os << '{' << type.name.toStdString() << ", " << type.iconName.toStdString() << ", " << type.genericIconName.toStdString() << '}';
}

TEST_F(MimeTypesFixture, FilesGetQtsTypeWhicheverNameOfAKindCameFirst) {
    // Each file in turn is asked first, so its answer is the one kept for its kind; every file is
    // then asked after it (kept or fresh) and must still get Qt's type.
    for (size_t first = 0; first < paths.size(); ++first) {
        MimeTypes::Forget();
        EXPECT_EQ(MimeTypes::ForFile(paths[first]), expected[first]) << "fresh: " << qPrintable(paths[first]);
        for (size_t i = 0; i < paths.size(); ++i) {
            const MimeTypeInfo got = MimeTypes::ForFile(paths[i]);
            EXPECT_EQ(got, expected[i]) << qPrintable(paths[i]) << " after " << qPrintable(paths[first]) << " gave "
                                        << qPrintable(got.name) << ", Qt " << qPrintable(expected[i].name);
        }
    }
}

TEST_F(MimeTypesFixture, NamesOfOneKindShareOneAnswerAndContentIsStillRead) {
    // The second .jpg takes the first one's kept answer; names no pattern matches keep reading
    // their content (the same name kind gives different answers for different content).
    const MimeTypes::Counts before = MimeTypes::CurrentCounts();
    EXPECT_EQ(MimeTypes::ForFile(box.Path(QStringLiteral("photo.jpg"))).name, QStringLiteral("image/jpeg"));
    const MimeTypes::Counts afterFirst = MimeTypes::CurrentCounts();
    EXPECT_EQ(MimeTypes::ForFile(box.Path(QStringLiteral("second.jpg"))).name, QStringLiteral("image/jpeg"));
    const MimeTypes::Counts afterSecond = MimeTypes::CurrentCounts();
    EXPECT_EQ(afterFirst.misses - before.misses, 1);
    EXPECT_EQ(afterSecond.hits - afterFirst.hits, 1);
    EXPECT_EQ(afterSecond.misses, afterFirst.misses);

    const std::vector<std::pair<const char*, const char*>> byContent = {
        {"item 000001.dat", "application/x-zerosize"},
        {"item 000002.dat", "application/octet-stream"},
        {"item 000003.dat", "text/plain"},
        {"noext", "image/png"},
    };
    for (const auto& [name, type] : byContent)
        EXPECT_EQ(MimeTypes::ForFile(box.Path(QString::fromUtf8(name))).name, QLatin1String(type)) << name;
}

TEST(MimeTypes, EveryPatternOfTheDatabaseByNameAloneAsQtMatchesIt) {
    const std::vector<QString> names = PatternNames();
    ASSERT_GT(names.size(), 100u) << "no shared MIME database";
    const QMimeDatabase db;
    MimeTypes::Forget();
    // Names of one kind must look alike to Qt's patterns: the same answer by name, the same
    // matching types, and the same answer for a file of either content (the name decides, or the
    // content is read for all of them).
    struct Seen {
        QString name;
        std::string byName, matching, jpeg, text;
    };
    QHash<QString, Seen> kinds;
    int kept = 0;
    for (const QString& name : names) {
        const QString kind = MimeTypes::NameKind(name);
        if (kind.isEmpty()) continue;
        QStringList matching;
        for (const QMimeType& t : db.mimeTypesForFileName(name)) matching.append(t.name());
        const Seen seen{name, db.mimeTypeForFile(name, QMimeDatabase::MatchExtension).name().toStdString(),
                        matching.join(QLatin1Char(' ')).toStdString(),
                        db.mimeTypeForFileNameAndData(name, kJpegHead).name().toStdString(),
                        db.mimeTypeForFileNameAndData(name, QByteArray("words\n")).name().toStdString()};
        const auto first = kinds.constFind(kind);
        if (first == kinds.constEnd()) {
            kinds.insert(kind, seen);
            continue;
        }
        ++kept;
        EXPECT_EQ(seen.byName, first->byName) << qPrintable(name) << " and " << qPrintable(first->name) << ": " << qPrintable(kind);
        EXPECT_EQ(seen.matching, first->matching) << qPrintable(name) << " and " << qPrintable(first->name);
        EXPECT_EQ(seen.jpeg, first->jpeg) << qPrintable(name) << " and " << qPrintable(first->name);
        EXPECT_EQ(seen.text, first->text) << qPrintable(name) << " and " << qPrintable(first->name);
    }
    EXPECT_GT(kept, 100) << "hardly any names shared a kind";
    // And the kept answers themselves, fresh and kept, in both orders.
    std::vector<MimeTypeInfo> expected;
    for (const QString& name : names) expected.push_back(MimeTypeInfo::Of(db.mimeTypeForFile(name, QMimeDatabase::MatchExtension)));
    for (const bool reversed : {false, true}) {
        MimeTypes::Forget();
        for (int pass = 0; pass < 2; ++pass) {
            for (size_t k = 0; k < names.size(); ++k) {
                const size_t i = reversed ? names.size() - 1 - k : k;
                EXPECT_EQ(MimeTypes::ForName(names[i]), expected[i]) << qPrintable(names[i]) << (reversed ? " reversed" : "") << " pass " << pass;
            }
        }
    }
    MimeTypes::Forget();
}

TEST(MimeTypes, PatternsAreReadAgainOnceTheDatabaseChanged) {
    // A database folder of our own (the system's cache and packages linked, its globs2 copied);
    // a pattern added to it counts once the clock passes the next check, not before.
    const QString system = UserFolders::SystemData(QStringLiteral("mime"));
    ASSERT_FALSE(system.isEmpty()) << "no shared MIME database";
    Sandbox box;
    box.MakeFolder(QStringLiteral("home"));
    box.MakeFolder(QStringLiteral("share/mime"));
    ASSERT_TRUE(QFile::link(system + QStringLiteral("/mime.cache"), box.Path(QStringLiteral("share/mime/mime.cache"))));
    ASSERT_TRUE(QFile::link(system + QStringLiteral("/packages"), box.Path(QStringLiteral("share/mime/packages"))));
    ASSERT_TRUE(QFile::copy(system + QStringLiteral("/globs2"), box.Path(QStringLiteral("share/mime/globs2"))));
    ScopedEnv env;
    env.Set("XDG_DATA_HOME", box.Path(QStringLiteral("home")));
    env.Set("XDG_DATA_DIRS", box.Path(QStringLiteral("share")));
    ScopedFakeClock clock;
    MimeTypes::Forget();
    const QString name = QStringLiteral("sample.tavraprobe");
    const QString before = MimeTypes::NameKind(name);
    {
        QFile globs(box.Path(QStringLiteral("share/mime/globs2")));
        ASSERT_TRUE(globs.open(QIODevice::Append));
        globs.write("50:application/x-tavra-probe:*.tavraprobe\n");
    }
    const timespec later[2] = {{2'000'000'000, 0}, {2'000'000'000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, box.PathBytes(QStringLiteral("share/mime/globs2")).constData(), later, 0), 0);
    const QString soon = MimeTypes::NameKind(name);
    clock.Advance(5'000'001);
    const QString after = MimeTypes::NameKind(name);
    env.Restore();
    MimeTypes::Forget();
    EXPECT_EQ(before.toStdString(), "P/");
    EXPECT_EQ(soon.toStdString(), "P/");
    EXPECT_EQ(after.toStdString(), "P/.tavraprobe");
}

TEST_F(MimeTypesFixture, ThreadsAskingAtOnceGetQtsAnswers) {
    // Each thread takes its own copies of the cases and answers; the kept table fills while they race.
    MimeTypes::Forget();
    auto cases = std::make_shared<const std::vector<std::pair<QString, MimeTypeInfo>>>([this] {
        std::vector<std::pair<QString, MimeTypeInfo>> out;
        for (size_t i = 0; i < paths.size(); ++i) out.emplace_back(paths[i], expected[i]);
        return out;
    }());
    std::vector<std::future<std::vector<QString>>> workers;
    for (int t = 0; t < 6; ++t) {
        workers.push_back(std::async(std::launch::async, [cases, t] {
            std::vector<QString> wrong;
            for (int round = 0; round < 4; ++round) {
                for (size_t k = 0; k < cases->size(); ++k) {
                    const auto& [path, want] = (*cases)[(k * 7 + size_t(t) * 13 + size_t(round)) % cases->size()];
                    if (const MimeTypeInfo got = MimeTypes::ForFile(path); !(got == want)) wrong.push_back(path + QStringLiteral(" gave ") + got.name + QLatin1Char('/') + got.iconName + QStringLiteral(" for ") + want.name + QLatin1Char('/') + want.iconName);
                }
                if (t == 0 && round == 1) MimeTypes::Forget();  // dropped while the others read
            }
            return wrong;
        }));
    }
    for (auto& w : workers) {
        const std::vector<QString> wrong = w.get();
        for (const QString& path : wrong) ADD_FAILURE() << "wrong type from a thread: " << qPrintable(path);
    }
}

// The start reads the patterns and Qt's database ahead on a helper thread: files asked for
// meanwhile, and after, get Qt's answers all the same.
TEST_F(MimeTypesFixture, PatternsReadAheadOnAnotherThreadChangeNoAnswer) {
    MimeTypes::Forget();
    std::thread ahead([] { MimeTypes::Prepare(); });
    for (size_t i = 0; i < paths.size(); ++i) EXPECT_EQ(MimeTypes::ForFile(paths[i]), expected[i]) << qPrintable(paths[i]);
    ahead.join();
    MimeTypes::Prepare();
    for (size_t i = 0; i < paths.size(); ++i) EXPECT_EQ(MimeTypes::ForFile(paths[i]), expected[i]) << qPrintable(paths[i]);
}

TEST_F(MimeTypesFixture, CallersAnswerAsTheDatabaseDoes) {
    const QMimeDatabase db;
    for (const char* name : {"photo.jpg", "noext", "folder.jpg", "objc.m", "link.txt"}) {
        const QString path = box.Path(QString::fromUtf8(name));
        const QMimeType type = db.mimeTypeForFile(path);
        EXPECT_EQ(Thumbnailer::IconName(FolderItem(path)), type.iconName()) << name;
        EXPECT_EQ(DesktopApplications::ApplicationsForFile(path), DesktopApplications::ApplicationsForMimeType(type.name())) << name;
    }
}
