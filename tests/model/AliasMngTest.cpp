// Alias records and alias files: making, resolving after renames and moves, damaged records,
// reused inode numbers, data-fork alias files and symbolic links.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "model/AliasMng.h"
#include "model/AliasRecord.h"
#include "support/SyslogLines.h"

namespace {

class AliasSandbox : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    FolderItem Root() const { return FolderItem(m_dir.path()); }
    QString Path(const QString& relative) const { return m_dir.path() + QLatin1Char('/') + relative; }
    FolderItem Item(const QString& relative) const { return FolderItem(Path(relative)); }

    FolderItem MakeFolder(const QString& relative) const {
        EXPECT_TRUE(QDir().mkpath(Path(relative)));
        return Item(relative);
    }
    FolderItem MakeFile(const QString& relative, const QByteArray& bytes = "x") const {
        QFile f(Path(relative));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return Item(relative);
    }
    static bool Move(const FolderItem& from, const FolderItem& to) {
        return ::rename(from.NativePathBytes().constData(), to.NativePathBytes().constData()) == 0;
    }

    QTemporaryDir m_dir;
};

TEST(AliasMngText, EveryByteSurvivesTheTextForm) {
    QByteArray all;
    for (int i = 0; i < 256; ++i) all.append(char(i));
    const QString text = AliasMng::HandleToText(all);
    EXPECT_EQ(text.size(), 256);
    EXPECT_EQ(AliasMng::TextToHandle(text), all);
    // A character above one byte makes it no record text.
    EXPECT_TRUE(AliasMng::TextToHandle(QStringLiteral("ab") + QChar(0x3042)).isEmpty());
}

TEST(AliasMngText, DataforkAliasNames) {
    struct Case {
        const char* name;
        bool alias;
    };
    const Case cases[] = {{"Top.alias", true},  {"TOP.ALIAS", true},  {"alias", true},   {"a.b.Alias", true},
                          {"alias.txt", false}, {"x.aliases", false}, {"xalias", false}, {"alias.", false}};
    for (const Case& c : cases) EXPECT_EQ(AliasMng::IsDataforkAliasName(QString::fromUtf8(c.name)), c.alias) << c.name;
}

TEST_F(AliasSandbox, NullAndMissingItemsGiveNoRecord) {
    EXPECT_TRUE(AliasMng::CreateAlias(FolderItem()).isEmpty());
    EXPECT_TRUE(AliasMng::CreateAlias(Item(QStringLiteral("missing"))).isEmpty());
    EXPECT_TRUE(AliasMng::ResolveAlias(QString()).IsNull());
}

TEST_F(AliasSandbox, RecordFollowsRenamesAndMovesWithinItsTree) {
    MakeFolder(QStringLiteral("top/photos/deep/deeper"));
    MakeFolder(QStringLiteral("top/other"));
    const FolderItem original = MakeFile(QStringLiteral("top/photos/写真 1.jpg"));
    const QString record = AliasMng::CreateAlias(original);
    ASSERT_FALSE(record.isEmpty());
    EXPECT_EQ(AliasMng::ResolveAlias(record), original);

    // Each step moves the file on from where the previous one left it; the old record finds it.
    const QString steps[] = {
        QStringLiteral("top/photos/renamed.jpg"),            // renamed in its folder
        QStringLiteral("top/photos/deep/deeper/moved.jpg"),  // moved down the old folder's tree
        QStringLiteral("top/other/sibling.jpg"),             // moved to a folder beside the old one
    };
    FolderItem current = original;
    for (const QString& step : steps) {
        const FolderItem next = Item(step);
        ASSERT_TRUE(Move(current, next)) << step.toStdString();
        EXPECT_EQ(AliasMng::ResolveAlias(record), next) << step.toStdString();
        current = next;
    }
    // A new file at the recorded path is not the recorded one.
    MakeFile(QStringLiteral("top/photos/写真 1.jpg"));
    EXPECT_EQ(AliasMng::ResolveAlias(record), current);

    ASSERT_EQ(::unlink(current.NativePathBytes().constData()), 0);
    EXPECT_TRUE(AliasMng::ResolveAlias(record).IsNull());
}

TEST_F(AliasSandbox, RecordOfAFolderFollowsItsRename) {
    const FolderItem folder = MakeFolder(QStringLiteral("parent/album"));
    const QString record = AliasMng::CreateAlias(folder);
    const FolderItem renamed = Item(QStringLiteral("parent/album 2"));
    ASSERT_TRUE(Move(folder, renamed));
    EXPECT_EQ(AliasMng::ResolveAlias(record), renamed);
}

TEST_F(AliasSandbox, ReusedInodeNumberIsNotTakenForTheTarget) {
    MakeFolder(QStringLiteral("d"));
    const FolderItem target = MakeFile(QStringLiteral("d/target"));
    const std::optional<AliasRecord> rec = AliasRecord::OfItem(target);
    ASSERT_TRUE(rec);
    const QString record = AliasMng::CreateAlias(target);

    // The seam: the same path, device and inode with another birth time or kind is another item.
    for (const bool changeBirth : {true, false}) {
        AliasRecord other = *rec;
        if (changeBirth) {
            other.hasBirthTime = true;
            other.birthNs += 1;
        } else {
            other.directory = !other.directory;
        }
        EXPECT_TRUE(AliasMng::ResolveAlias(AliasMng::HandleToText(other.ToBytes())).IsNull());
    }

    // The real thing: delete the target and make files until one gets its inode number back,
    // then put that file at the recorded path.
    ASSERT_EQ(::unlink(target.NativePathBytes().constData()), 0);
    FolderItem reused;
    for (int i = 0; i < 500 && reused.IsNull(); ++i) {
        const FolderItem f = MakeFile(QStringLiteral("d/new%1").arg(i));
        if (f.Info()->inode == rec->inode) reused = f;
    }
    if (reused.IsNull()) GTEST_SKIP() << "the file system gave no inode number back within 500 files";
    if (!rec->hasBirthTime) GTEST_SKIP() << "the file system keeps no birth time to tell a reused inode apart";
    ASSERT_TRUE(Move(reused, target));
    EXPECT_TRUE(AliasMng::ResolveAlias(record).IsNull());
}

TEST_F(AliasSandbox, DamagedRecordsResolveToNothingQuietly) {
    const FolderItem file = MakeFile(QStringLiteral("f"));
    const std::optional<AliasRecord> rec = AliasRecord::OfItem(file);
    ASSERT_TRUE(rec);
    const QByteArray good = rec->ToBytes();
    ASSERT_EQ(AliasMng::ResolveAlias(AliasMng::HandleToText(good)), file);

    auto patched = [&](int offset, char value) {
        QByteArray b = good;
        b[offset] = value;
        return b;
    };
    AliasRecord relative = *rec;
    relative.path = "relative/path";
    AliasRecord withNul = *rec;
    withNul.path.append('\0').append("x");
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    const std::vector<Case> cases = {
        {"garbage", QByteArray("not a record at all, just some text")},
        {"magic", patched(0, 'X')},
        {"version", patched(4, 2)},
        {"unknown flag", patched(5, char(0x80))},
        {"path length too big", patched(7, char(0x7F))},
        {"path length zero", patched(6, 0).replace(7, 1, QByteArray(1, '\0'))},
        {"one byte more", good + QByteArray(1, '\0')},
        {"birth time without its flag", patched(5, 0).replace(24, 1, QByteArray(1, '\1'))},
        {"relative path", relative.ToBytes()},
        {"NUL in the path", withNul.ToBytes()},
    };
    SyslogLines log;
    for (const Case& c : cases) {
        EXPECT_FALSE(AliasRecord::FromBytes(c.bytes)) << c.what;
        EXPECT_TRUE(AliasMng::ResolveAlias(AliasMng::HandleToText(c.bytes)).IsNull()) << c.what;
    }
    for (qsizetype n = 0; n < good.size(); ++n)
        EXPECT_TRUE(AliasMng::ResolveAlias(AliasMng::HandleToText(good.left(n))).IsNull()) << "cut at " << n;
    EXPECT_TRUE(log.Empty());
}

TEST_F(AliasSandbox, DataforkAliasFilesResolveLikeTheirRecord) {
    // A non-ASCII name puts bytes above 127 into the record, and the device field zero bytes.
    const FolderItem target = MakeFile(QStringLiteral("ターゲット.png"));
    const QByteArray record = AliasMng::TextToHandle(AliasMng::CreateAlias(target));
    ASSERT_TRUE(record.contains('\0'));
    ASSERT_TRUE(std::any_of(record.begin(), record.end(), [](char c) { return uint8_t(c) >= 0x80; }));

    SyslogLines log;
    for (const char* name : {"Top.alias", "TOP.ALIAS", "alias"}) {
        const FolderItem file = MakeFile(QString::fromUtf8(name), record);
        EXPECT_EQ(AliasMng::ResolveDataforkAliasFile(file), target) << name;
        EXPECT_EQ(AliasMng::ResolveAliasFile(file), target) << name;
    }
    for (const char* name : {"alias.txt", "x.aliases"}) {
        const FolderItem file = MakeFile(QString::fromUtf8(name), record);
        EXPECT_TRUE(AliasMng::ResolveDataforkAliasFile(file).IsNull()) << name;
        EXPECT_TRUE(AliasMng::ResolveAliasFile(file).IsNull()) << name;
    }
    EXPECT_TRUE(AliasMng::ResolveDataforkAliasFile(Item(QStringLiteral("gone.alias"))).IsNull());
    EXPECT_TRUE(log.Empty());
}

TEST_F(AliasSandbox, DataforkAliasFileOfTheLongestPathIsReadAndOneOverTheLimitIsRefused) {
    // A target whose path is as long as a record can hold (Linux paths reach 4095 bytes): its
    // record is far beyond the 1000 bytes that used to be the limit.
    const int pathBytes = AliasRecord::kMaxPathBytes;
    const int rootBytes = int(m_dir.path().toUtf8().size());
    ASSERT_LT(rootBytes + 10, pathBytes);
    // root + "/" + components of 200 bytes joined by "/", the last one taking what is left.
    int remaining = pathBytes - rootBytes - 1;
    QString relative;
    while (remaining > 201) {
        relative += QString(200, QLatin1Char('n')) + QLatin1Char('/');
        remaining -= 201;
    }
    relative += QString(remaining, QLatin1Char('n'));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(Path(relative)).path()));
    const FolderItem target = MakeFile(relative);
    const QByteArray record = AliasMng::TextToHandle(AliasMng::CreateAlias(target));
    ASSERT_EQ(record.size(), AliasRecord::kHeaderSize + AliasRecord::kMaxPathBytes);

    SyslogLines log;
    const FolderItem longest = MakeFile(QStringLiteral("longest.alias"), record);
    EXPECT_EQ(AliasMng::ResolveDataforkAliasFile(longest), target);
    EXPECT_EQ(AliasMng::ResolveAliasFile(longest), target);
    // A file of exactly the limit is read (and, being no record, resolves to nothing, silently).
    const FolderItem exact = MakeFile(QStringLiteral("exact.alias"), QByteArray(int(AliasMng::kMaxDataforkAliasBytes), 'x'));
    EXPECT_TRUE(AliasMng::ResolveDataforkAliasFile(exact).IsNull());
    EXPECT_TRUE(log.Empty());

    const FolderItem tooLong =
        MakeFile(QStringLiteral("long.alias"), record + QByteArray(int(AliasMng::kMaxDataforkAliasBytes) - int(record.size()) + 1, '!'));
    EXPECT_TRUE(AliasMng::ResolveDataforkAliasFile(tooLong).IsNull());
    EXPECT_TRUE(log.Has(QStringLiteral("sender=AliasMng,msg=file too large;rejected to open file: F=") +
                        tooLong.AbsolutePath()));
}

TEST_F(AliasSandbox, DataforkAliasThatIsNoRegularFileIsNotOpened) {
    // A FIFO would block a plain open; it is refused as unreadable.
    const QString fifo = Path(QStringLiteral("pipe.alias"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    SyslogLines log;
    EXPECT_TRUE(AliasMng::ResolveDataforkAliasFile(FolderItem(fifo)).IsNull());
    EXPECT_TRUE(log.Has(QStringLiteral("sender=AliasMng,msg=fail to open file: F=") + fifo));
}

TEST_F(AliasSandbox, SymbolicLinksResolveToTheirFinalTarget) {
    const FolderItem target = MakeFile(QStringLiteral("real.jpg"));
    MakeFolder(QStringLiteral("links"));
    ASSERT_TRUE(QFile::link(QStringLiteral("../real.jpg"), Path(QStringLiteral("links/one"))));
    ASSERT_TRUE(QFile::link(Path(QStringLiteral("links/one")), Path(QStringLiteral("two"))));
    ASSERT_TRUE(QFile::link(Path(QStringLiteral("nowhere")), Path(QStringLiteral("dangling"))));

    SyslogLines log;
    EXPECT_EQ(AliasMng::ResolveAliasFile(Item(QStringLiteral("links/one"))), target);
    EXPECT_EQ(AliasMng::ResolveAliasFile(Item(QStringLiteral("two"))), target);
    EXPECT_TRUE(AliasMng::ResolveAliasFile(target).IsNull());  // no alias of either kind
    EXPECT_TRUE(AliasMng::ResolveAliasFile(FolderItem()).IsNull());
    EXPECT_TRUE(log.Empty());

    EXPECT_TRUE(AliasMng::ResolveAliasFile(Item(QStringLiteral("dangling"))).IsNull());
    EXPECT_TRUE(log.Has(QStringLiteral("sender=AliasMng,msg=エイリアスの解決に失敗しました:File=") +
                        Path(QStringLiteral("dangling")) + QStringLiteral(",ErrCode=") + QString::number(ENOENT)));

    // A record of a link names the link itself.
    EXPECT_EQ(AliasMng::ResolveAlias(AliasMng::CreateAlias(Item(QStringLiteral("two")))), Item(QStringLiteral("two")));
}

}  // namespace
