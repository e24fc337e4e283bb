// Names as bytes through the batch (names that are no UTF-8 keep every byte), a batch killed
// between the steps of a cycle and put back at the next start, and a folder that ignores letter
// case (a FAT image mounted through fusefat) found in the preview.
#include <QCryptographicHash>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "renamer/Renamer.h"
#include "renamer/RenamerMng.h"
#include "renamer/RenamerPlan.h"
#include "support/MessageRecorder.h"
#include "support/Sandbox.h"

namespace {
class RenamerBytes : public ::testing::Test, public Sandbox {
protected:
    // The sandbox removes names it can read as text only; these go by their bytes.
    ~RenamerBytes() override {
        for (const QString& folder : m_made) QProcess::execute(QStringLiteral("rm"), {QStringLiteral("-rf"), Path(folder)});
    }
    QByteArray folderBytes(const QString& folder) const { return QFile::encodeName(Path(folder)); }
    // A file named by these bytes, holding its name.
    FolderItem makeBytesFile(const QString& folder, const QByteArray& name) {
        MakeFolder(folder);
        m_made.insert(folder);
        const QByteArray path = folderBytes(folder) + '/' + name;
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        EXPECT_GE(fd, 0) << path.toStdString();
        if (fd >= 0) {
            EXPECT_EQ(::write(fd, name.constData(), size_t(name.size())), ssize_t(name.size()));
            ::close(fd);
        }
        return FolderItem::FromNativeBytes(path);
    }
    // What `ls -b -A` lists in the folder: every name, a bad byte as its octal escape.
    QString lsB(const QString& folder) const {
        QProcess ls;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
        ls.setProcessEnvironment(env);
        ls.start(QStringLiteral("ls"), {QStringLiteral("-b"), QStringLiteral("-A"), Path(folder)});
        EXPECT_TRUE(ls.waitForFinished(30000));
        return QString::fromUtf8(ls.readAllStandardOutput());
    }
    // Every name of the folder (bytes) with the hash of its contents.
    QMap<QByteArray, QByteArray> contents(const QString& folder) const {
        QMap<QByteArray, QByteArray> out;
        FolderItem::FromNativeBytes(folderBytes(folder))
            .ListEntries(
                FolderItem::ListDetail::Names,
                [&](FolderItem::ListEntry& entry, size_t) {
                    QByteArray bytes;
                    const int fd = ::open(entry.item.NativePathBytes().constData(), O_RDONLY | O_CLOEXEC);
                    char buffer[4096];
                    for (ssize_t got; fd >= 0 && (got = ::read(fd, buffer, sizeof buffer)) > 0;) bytes.append(buffer, got);
                    if (fd >= 0) ::close(fd);
                    out.insert(entry.item.NameBytes(), QCryptographicHash::hash(bytes, QCryptographicHash::Sha256));
                },
                nullptr, false);
        return out;
    }
    QSet<QString> m_made;
    // A failed batch is told, not shown.
    MessageRecorder messages;
};

const QList<QByteArray> kBadNames = {
    QByteArray("\xff\xfe.jpg"),       // no UTF-8 at all
    QByteArray("caf\xe9.txt"),        // Latin-1
    QByteArray("half\xe3\x81.jpg"),   // a cut sequence
    QByteArray("\xed\xa0\x80.png"),   // an encoded surrogate
    QByteArray("\xc0\xaf-long.jpg"),  // an overlong "/"
    QByteArray("猫.jpg"),
};
}  // namespace

TEST_F(RenamerBytes, ARuleThatKeepsTheNameLeavesEveryByte) {
    std::vector<FolderItem> items;
    for (const QByteArray& name : kBadNames) items.push_back(makeBytesFile(QStringLiteral("keep"), name));
    const QString before = lsB(QStringLiteral("keep"));
    ASSERT_TRUE(before.contains(QStringLiteral("\\377\\376.jpg"))) << before.toStdString();
    const auto contentsBefore = contents(QStringLiteral("keep"));

    for (const char* rule : {"[ファイル名]", "[表示ファイル名]", "[ファイル名][を確定する]"}) {
        Renamer batch(items);
        batch.SetScript(QString::fromUtf8(rule));
        for (int i = 0; i < batch.Count(); ++i) {
            const RenamerEntry* entry = batch.GetEntryAtIndex(i);
            EXPECT_EQ(entry->Level(), 0) << rule << " " << entry->GetOrgName().toStdString();
            EXPECT_EQ(RenamerChars::NameBytes(entry->GetNewName()), entry->Target().NameBytes()) << rule;
            // Shown as the item is shown everywhere else.
            EXPECT_EQ(RenamerChars::ShownName(entry->GetNewName()), entry->GetOrgName()) << rule;
        }
        EXPECT_TRUE(batch.Execute()) << rule;
        EXPECT_EQ(lsB(QStringLiteral("keep")), before) << rule;
    }
    EXPECT_EQ(contents(QStringLiteral("keep")), contentsBefore);
}

TEST_F(RenamerBytes, ARuleThatChangesTheNameKeepsTheOtherBytes) {
    struct Case {
        const char* rule;
        QByteArray file;
        const char* listed;  // ls -b of the folder afterwards
    } cases[] = {
        {"「x-」[ファイル名]", QByteArray("\xff\xfe.jpg"), "x-\\377\\376.jpg\n"},
        {"[ファイル名][を大文字にする]", QByteArray("caf\xe9.txt"), "CAF\\351.TXT\n"},
        {"[ファイル名][の指定文字列:half][を置換える:whole]", QByteArray("half\xe3\x81.jpg"), "whole\\343\\201.jpg\n"},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString folder = QStringLiteral("change%1").arg(++n);
        Renamer batch({makeBytesFile(folder, c.file)});
        batch.ShouldSaveExtension = false;
        batch.SetScript(QString::fromUtf8(c.rule));
        EXPECT_LT(batch.GetEntryAtIndex(0)->Level(), 3) << c.rule;
        EXPECT_TRUE(batch.Execute()) << c.rule;
        EXPECT_EQ(lsB(folder), QString::fromUtf8(c.listed)) << c.rule;
    }
}

TEST_F(RenamerBytes, FreeNamesAndLengthsCountTheBadBytesAsBytes) {
    // The folder holds the name the rule asks for, bad byte and all: the number goes after it.
    makeBytesFile(QStringLiteral("free"), QByteArray("a\xff.jpg"));
    Renamer other({makeBytesFile(QStringLiteral("free"), QByteArray("\xff.jpg"))});
    other.SetScript(QStringLiteral("「a」[ファイル名]"));
    ASSERT_EQ(other.GetEntryAtIndex(0)->Level(), 1);
    EXPECT_EQ(RenamerChars::NameBytes(other.GetEntryAtIndex(0)->GetNewName()), QByteArray("a\xff_2.jpg"));
    EXPECT_TRUE(other.Execute());
    EXPECT_TRUE(FolderItem::FromNativeBytes(folderBytes(QStringLiteral("free")) + "/a\xff_2.jpg").Exists());

    // 250 bad bytes and ".jpg" are 254 bytes (not 750): the name passes.
    EXPECT_EQ(Renamer::PrDoNamingValidation(RenamerChars::NameText(QByteArray(250, '\xff') + ".jpg")), nullptr);
    EXPECT_NE(Renamer::PrDoNamingValidation(RenamerChars::NameText(QByteArray(252, '\xff') + ".jpg")), nullptr);
}

TEST_F(RenamerBytes, NameTextRoundTripsEveryByteString) {
    for (const QByteArray& name : kBadNames) {
        EXPECT_EQ(RenamerChars::NameBytes(RenamerChars::NameText(name)), name);
        EXPECT_EQ(RenamerChars::ShownName(RenamerChars::NameText(name)), QString::fromUtf8(name));
        EXPECT_EQ(RenamerChars::NameBytes(RenamerChars::ToQString(RenamerChars::FromQString(RenamerChars::NameText(name)))),
                  name);
    }
    QByteArray all;
    for (int b = 1; b < 256; ++b) all += char(b);
    EXPECT_EQ(RenamerChars::NameBytes(RenamerChars::NameText(all)), all);
    // Valid UTF-8 reads as Qt reads it.
    const QByteArray valid("日本語 \xf0\x9f\x98\x80 e\xcc\x81");
    EXPECT_EQ(RenamerChars::NameText(valid), QString::fromUtf8(valid));
}

TEST_F(RenamerBytes, TheDisplayNameSourceGivesTheNameAsShown) {
    const FolderItem item = makeBytesFile(QStringLiteral("shown"), QByteArray("photo\xff.jpg"));
    if (!FolderItem(item).SetExtensionVisible(false)) GTEST_SKIP() << "no user attributes on this file system";
    Renamer batch({item});
    batch.ShouldSaveExtension = false;
    batch.SetScript(QStringLiteral("[表示ファイル名]"));
    EXPECT_EQ(RenamerChars::NameBytes(batch.GetEntryAtIndex(0)->GetNewName()), QByteArray("photo\xff"));
    batch.SetScript(QStringLiteral("[ファイル名]"));
    EXPECT_EQ(RenamerChars::NameBytes(batch.GetEntryAtIndex(0)->GetNewName()), QByteArray("photo\xff.jpg"));
}

// A plan killed right after its k-th rename, in a child; the next start puts every item back.
TEST_F(RenamerBytes, AKillBetweenTheStepsOfACycleIsUndoneAtTheNextStart) {
    struct Case {
        QList<QByteArray> names;  // each renamed to the next, the last to the first
        int killAfter;
    } cases[] = {
        {{QByteArray("\xff.jpg"), QByteArray("b.jpg")}, 1},
        {{QByteArray("\xff.jpg"), QByteArray("b.jpg")}, 2},
        {{QByteArray("a"), QByteArray("b\xfe"), QByteArray("c")}, 1},
        {{QByteArray("a"), QByteArray("b\xfe"), QByteArray("c")}, 3},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString folder = QStringLiteral("cycle%1").arg(++n);
        std::vector<FolderItem> items;
        for (const QByteArray& name : c.names) items.push_back(makeBytesFile(folder, name));
        const QString before = lsB(folder);
        const auto contentsBefore = contents(folder);

        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            RenamerPlan plan;
            for (size_t i = 0; i < items.size(); ++i) plan.Add(items[i], c.names[qsizetype((i + 1) % items.size())]);
            int moves = 0;
            const int killAfter = c.killAfter;
            plan.AfterMove = [&moves, killAfter](const QByteArray&, const QByteArray&) {
                if (++moves == killAfter) ::raise(SIGKILL);
            };
            plan.Run();
            ::_exit(3);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "case " << n;
        // Stopped in the middle of the cycle: one item is under the temporary name.
        EXPECT_TRUE(lsB(folder).contains(QString::fromLatin1(RenamerPlan::TemporaryPrefix()))) << lsB(folder).toStdString();

        RenamerMng::ReleaseRenamerMng();
        RenamerMng::InitRenamerMng();
        EXPECT_EQ(lsB(folder), before) << "case " << n;
        EXPECT_EQ(contents(folder), contentsBefore) << "case " << n;
        RenamerMng::ReleaseRenamerMng();
    }
    // Every journal was used up.
    QStringList left;
    RenamerPlan::JournalFolder().ListEntries(
        FolderItem::ListDetail::Names,
        [&](FolderItem::ListEntry& entry, size_t) {
            if (entry.item.Name().startsWith(QStringLiteral("RenamerJournal-"))) left << entry.item.Name();
        },
        nullptr, false);
    EXPECT_TRUE(left.isEmpty()) << left.join(QLatin1Char(' ')).toStdString();
}

TEST_F(RenamerBytes, AFinishedRunLeavesNoJournalAndAnotherProgramsJournalIsLeftAlone) {
    const QString folder = QStringLiteral("done");
    RenamerPlan plan;
    plan.Add(makeBytesFile(folder, "a"), "b");
    plan.Add(makeBytesFile(folder, "b"), "a");
    QByteArray journalSeen;
    plan.AfterMove = [&](const QByteArray&, const QByteArray&) {
        QFile f(RenamerPlan::JournalFolder().AbsolutePath() + QStringLiteral("/RenamerJournal-%1.log").arg(::getpid()));
        if (f.open(QIODevice::ReadOnly)) journalSeen = f.readAll();
    };
    ASSERT_TRUE(plan.Run().ok);
    EXPECT_TRUE(journalSeen.startsWith("tavra-rename-journal 1\n")) << journalSeen.toStdString();
    EXPECT_FALSE(QFile::exists(RenamerPlan::JournalFolder().AbsolutePath() +
                               QStringLiteral("/RenamerJournal-%1.log").arg(::getpid())));

    // A journal of a program that still runs (our parent) is its own business.
    const QString running = RenamerPlan::JournalFolder().AbsolutePath() + QStringLiteral("/RenamerJournal-%1.log").arg(::getppid());
    QFile f(running);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("tavra-rename-journal 1\n" + folderBytes(folder).toPercentEncoding("/") + "/a\t" +
            folderBytes(folder).toPercentEncoding("/") + "/b\n");
    f.close();
    EXPECT_EQ(RenamerPlan::RecoverJournals(), 0);
    EXPECT_TRUE(QFile::exists(running));
    QFile::remove(running);
}

// ---- A folder that ignores letter case ----------------------------------------------------------

namespace {
// A FAT image mounted through fusefat for the test's life; skipped without the tools. (That file
// system renames without replacing neither by a flag nor by a hard link: only the preview is
// tried there.)
class RenamerCaseFolder : public RenamerBytes {
protected:
    void SetUp() override {
        const QString mkfs = QStandardPaths::findExecutable(QStringLiteral("mkfs.fat"), {"/usr/sbin", "/sbin", "/usr/bin"});
        const QString fusefat = QStandardPaths::findExecutable(QStringLiteral("fusefat"));
        m_fusermount = QStandardPaths::findExecutable(QStringLiteral("fusermount"));
        if (mkfs.isEmpty() || fusefat.isEmpty() || m_fusermount.isEmpty() || !QFile::exists(QStringLiteral("/dev/fuse")))
            GTEST_SKIP() << "needs mkfs.fat, fusefat and fusermount";
        MakeFolder(QStringLiteral("fat"));
        if (QProcess::execute(mkfs, {QStringLiteral("-C"), Path(QStringLiteral("fat.img")), QStringLiteral("1024")}) != 0)
            GTEST_SKIP() << "mkfs.fat failed";
        if (QProcess::execute(fusefat, {QStringLiteral("-o"), QStringLiteral("rw+"), Path(QStringLiteral("fat.img")),
                                        Path(QStringLiteral("fat"))}) != 0)
            GTEST_SKIP() << "fusefat cannot mount here";
        m_mounted = true;
    }
    void TearDown() override {
        if (m_mounted) QProcess::execute(m_fusermount, {QStringLiteral("-u"), Path(QStringLiteral("fat"))});
    }
    QString m_fusermount;
    bool m_mounted = false;
};
}  // namespace

TEST_F(RenamerCaseFolder, ANameTakenInAnotherCaseIsNumberedInThePreview) {
    MakeFile(QStringLiteral("fat/abc.jpg"), "abc");
    // The folder answers for another spelling: it ignores case.
    ASSERT_TRUE(Item(QStringLiteral("fat/ABC.JPG")).Exists());
    const FolderItem x = MakeFile(QStringLiteral("fat/x.jpg"), "x");
    Renamer batch({x});
    batch.SetScript(QStringLiteral("[文字列:ABC.jpg]"));
    EXPECT_EQ(batch.GetEntryAtIndex(0)->GetNewName(), QStringLiteral("ABC_2.jpg"));
    EXPECT_EQ(batch.GetEntryAtIndex(0)->Level(), 1);
    // Its own name in another case is its own.
    Renamer own({Item(QStringLiteral("fat/abc.jpg"))});
    own.SetScript(QStringLiteral("[ファイル名][を大文字にする]"));
    EXPECT_EQ(own.GetEntryAtIndex(0)->GetNewName(), QStringLiteral("ABC.JPG"));
}

TEST_F(RenamerCaseFolder, NamesHandedToEarlierEntriesClashInAnyCase) {
    // "a.jpg" and "A.jpg" from the two entries are one name in this folder.
    const FolderItem first = MakeFile(QStringLiteral("fat/ab.jpg"), "ab");
    const FolderItem second = MakeFile(QStringLiteral("fat/AC.jpg"), "AC");
    Renamer batch({first, second});
    batch.SetScript(QStringLiteral("[ファイル名][の右:5][を削除]"));
    EXPECT_EQ(batch.GetEntryAtIndex(0)->GetNewName(), QStringLiteral("a.jpg"));
    EXPECT_EQ(batch.GetEntryAtIndex(1)->GetNewName(), QStringLiteral("A_2.jpg"));
}

// A rename the system refuses (an immutable file: EPERM, for root too) is told in the program's
// words, never in the system's English.
TEST_F(RenamerBytes, ARefusedRenameIsToldInTheProgramsWords) {
    const FolderItem locked = makeBytesFile(QStringLiteral("locked"), "a.jpg");
    const QString chattr = QStandardPaths::findExecutable(QStringLiteral("chattr"));
    if (chattr.isEmpty() || QProcess::execute(chattr, {QStringLiteral("+i"), locked.AbsolutePath()}) != 0)
        GTEST_SKIP() << "cannot make a file immutable here";
    Renamer batch({locked});
    batch.SetScript(QStringLiteral("「b」[ファイル名]"));
    EXPECT_FALSE(batch.Execute());
    QProcess::execute(chattr, {QStringLiteral("-i"), locked.AbsolutePath()});
    ASSERT_EQ(messages.Requests().size(), 1u);
    EXPECT_EQ(messages.Requests()[0].message,
              QStringLiteral("「a.jpg」の名前を「ba.jpg」に変更できませんでした（この項目の名前の変更は許可されていません）。"
                             "ファイル名はすべて変更前のままです。"));
    EXPECT_EQ(lsB(QStringLiteral("locked")), QStringLiteral("a.jpg\n"));
}
