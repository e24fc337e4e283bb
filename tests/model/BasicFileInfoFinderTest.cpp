// File references, Finder comments and labels in extended attributes, window proxies.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>

#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include <gtest/gtest.h>

#include "model/BasicFileInfoFinder.h"
#include "support/SyslogLines.h"

namespace {

// Gives each test a temporary folder of its own, removed with the fixture, so files made under
// fixed names such as "f" or "target" cannot meet those of another test.
class FinderSandbox : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    QString Path(const QString& name) const { return m_dir.path() + QLatin1Char('/') + name; }
    // Checks with EXPECT because a failed ASSERT returns without a value, which a function
    // returning a FolderItem cannot do.
    FolderItem MakeFile(const QString& name) const {
        QFile f(Path(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("data");
        return FolderItem(Path(name));
    }
    // Skips the test where the sandbox's file system keeps no user attributes.
    void RequireUserAttributes(const FolderItem& file) {
        // Asks the file system itself by writing a one-byte attribute, then takes it away so that
        // no trace stays on the file. The l-variants act on the item itself, not on what a link
        // points to.
        if (::lsetxattr(file.NativePathBytes().constData(), "user.tavra.probe", "1", 1, 0) != 0)
            GTEST_SKIP() << "the file system refuses user attributes (errno " << errno << ")";
        ::lremovexattr(file.NativePathBytes().constData(), "user.tavra.probe");
    }
    QTemporaryDir m_dir;
};

// Linux forbids just the slash and the zero byte in a file name, so each of these is one legal
// name, backslashes included. Code that took a backslash for a separator would fail the round
// trip.
const QString kAwkwardNames[] = {
    QStringLiteral("with blank.jpg"),      QStringLiteral("back\\slash"),      QStringLiteral("trailing\\"),
    QStringLiteral("日本語 ファイル.png"), QStringLiteral("quote'\"$`*?.tif"), QStringLiteral("é\tü"),
    QStringLiteral("new\nline"),
};

TEST_F(FinderSandbox, ReferencesRoundTripAwkwardNames) {
    for (const QString& name : kAwkwardNames) {
        SCOPED_TRACE(name.toStdString());
        const FolderItem file = MakeFile(name);
        ASSERT_TRUE(file.Exists());

        // The reference is resolved twice, as the struct and as the flat block from ToBlock, so a
        // name damaged in either form shows up.
        const BasicFileInfo::FSRef ref = BasicFileInfo::FInfo_GetFSRef(file);
        ASSERT_FALSE(ref.IsNull());
        EXPECT_EQ(ref.path, file.NativePathBytes());
        EXPECT_EQ(BasicFileInfo::FInfo_ResolveFSRef(ref), file);
        EXPECT_EQ(BasicFileInfo::FInfo_ResolveFSRef(ref.ToBlock()), file);

        // The spec's name field holds the bare name without its folder, so resolving has to get
        // the folder back from the rest of the spec.
        const BasicFileInfo::FSSpec spec = BasicFileInfo::FInfo_GetFSSpec(file);
        EXPECT_EQ(spec.name, name);
        EXPECT_EQ(spec.device, file.Info()->device);
        EXPECT_EQ(BasicFileInfo::FInfo_ResolveFSSpec(spec), file);
    }
}

TEST_F(FinderSandbox, ReferencesOfNothing) {
    // A null item and a path with nothing at it give the same answer, a null reference or spec, so
    // callers test IsNull and need not tell the two apart.
    const FolderItem missing(Path(QStringLiteral("missing")));
    EXPECT_TRUE(BasicFileInfo::FInfo_GetFSRef(FolderItem()).IsNull());
    EXPECT_TRUE(BasicFileInfo::FInfo_GetFSRef(missing).IsNull());
    EXPECT_TRUE(BasicFileInfo::FInfo_GetFSSpec(FolderItem()).IsNull());
    EXPECT_TRUE(BasicFileInfo::FInfo_GetFSSpec(missing).IsNull());
    EXPECT_TRUE(BasicFileInfo::FInfo_ResolveFSSpec(BasicFileInfo::FSSpec()).IsNull());
    // The root has no folder above it; its spec still names it.
    EXPECT_EQ(BasicFileInfo::FInfo_ResolveFSSpec(BasicFileInfo::FInfo_GetFSSpec(FolderItem(QStringLiteral("/")))),
              FolderItem(QStringLiteral("/")));
}

TEST_F(FinderSandbox, SpecOfALinkNamesTheLinkAndAMissingItemStaysNamed) {
    const FolderItem target = MakeFile(QStringLiteral("target"));
    ASSERT_TRUE(QFile::link(target.NativePath(), Path(QStringLiteral("link"))));
    const FolderItem link(Path(QStringLiteral("link")));
    // Following the link here would give the target's path, and the comparison would fail.
    EXPECT_EQ(BasicFileInfo::FInfo_ResolveFSSpec(BasicFileInfo::FInfo_GetFSSpec(link)), link);

    // Editing the name shows that resolving does not need the item to exist: the folder and the
    // new name simply make a new item. A name that would lead out of the folder, such as
    // "../escape", gives the null item instead.
    BasicFileInfo::FSSpec spec = BasicFileInfo::FInfo_GetFSSpec(target);
    spec.name = QStringLiteral("not yet made");
    EXPECT_EQ(BasicFileInfo::FInfo_ResolveFSSpec(spec), FolderItem(Path(QStringLiteral("not yet made"))));
    spec.name = QStringLiteral("../escape");
    EXPECT_TRUE(BasicFileInfo::FInfo_ResolveFSSpec(spec).IsNull());
}

TEST_F(FinderSandbox, ShortOrDamagedReferenceBlocksAreRefused) {
    const FolderItem file = MakeFile(QStringLiteral("f"));
    const QByteArray good = BasicFileInfo::FInfo_GetFSRef(file).ToBlock();
    QByteArray wrongMagic = good;
    wrongMagic[0] = 'x';
    QByteArray relative = good;
    // Overwrites the leading slash of the path held in the block, so the path turns relative while
    // the block's length stays right. The 23-byte case below ends just before this offset.
    relative[24] = 'x';
    const QByteArray cases[] = {QByteArray(), QByteArray(23, 'a'), good.left(good.size() - 1), good + "x", wrongMagic,
                                relative,     QByteArray(80, '\0')};
    // One byte less and one byte more than the good block are both refused, so the length has to
    // match exactly.
    for (const QByteArray& block : cases) {
        SyslogLines log;
        EXPECT_TRUE(BasicFileInfo::FInfo_ResolveFSRef(block).IsNull());
        // The sender is spelled "Finfo" here but "FInfo" in the other tests' log lines; keep the
        // difference when editing either.
        EXPECT_TRUE(log.Has(QStringLiteral("sender=Finfo,msg=ResolveFSRef -- 引数不正")));
    }
}

TEST_F(FinderSandbox, StaleReferencesResolveToNothing) {
    const FolderItem file = MakeFile(QStringLiteral("f"));
    const BasicFileInfo::FSRef ref = BasicFileInfo::FInfo_GetFSRef(file);

    // Another file put at the path (made before the old one goes, so its inode differs).
    const FolderItem other = MakeFile(QStringLiteral("g"));
    // The rename puts the second file over the first, so the path still exists but leads to
    // another file than the one the reference was taken from. Resolving by path alone would
    // wrongly succeed here.
    ASSERT_EQ(::rename(other.NativePathBytes().constData(), file.NativePathBytes().constData()), 0);
    {
        SyslogLines log;
        EXPECT_TRUE(BasicFileInfo::FInfo_ResolveFSRef(ref).IsNull());
        EXPECT_TRUE(log.Has(QStringLiteral("sender=FInfo,msg=ResolveFSRef -- errcode = ") + QString::number(ESTALE)));
    }
    // With nothing left at the path the failure is logged differently: the message names the path
    // instead of an error number.
    ASSERT_EQ(::unlink(file.NativePathBytes().constData()), 0);
    SyslogLines log;
    EXPECT_TRUE(BasicFileInfo::FInfo_ResolveFSRef(ref).IsNull());
    EXPECT_TRUE(log.Has(QStringLiteral("sender=FInfo,msg=ResolveFSRef -- Fail to resolve FSRef :Path = ") +
                        file.AbsolutePath()));
}

TEST_F(FinderSandbox, CommentsRoundTripAndAreCutToWholeCharacters) {
    const FolderItem file = MakeFile(QStringLiteral("c.jpg"));
    RequireUserAttributes(file);
    // Qt compares null and empty strings as equal, so this accepts either for a file without a
    // comment.
    EXPECT_EQ(BasicFileInfo::FInfo_GetFileComment(file), QString());

    struct Case {
        QString given;
        QString stored;
    };
    const QString ascii250(250, QLatin1Char('a'));
    const QString kana100(100, QChar(0x3042));  // 3 bytes each: 66 fit in 200 bytes
    // The limit is 200 bytes of UTF-8, not 200 characters: 66 kana take 198 bytes and a 67th would
    // end at 201, so it is dropped whole. A zero character ends the stored text.
    const std::vector<Case> cases = {
        {QStringLiteral("twenty bytes comment"), QStringLiteral("twenty bytes comment")},
        {ascii250, ascii250.left(200)},
        {kana100, kana100.left(66)},
        {QString(199, QLatin1Char('b')) + QChar(0x00E9), QString(199, QLatin1Char('b'))},  // é would end at 201
        {QStringLiteral("before") + QChar(0) + QStringLiteral("after"), QStringLiteral("before")},
    };
    // The cases share one file, so each write must also replace the comment left by the one
    // before.
    for (const Case& c : cases) {
        BasicFileInfo::FInfo_SetFileComment(file, c.given);
        const QString back = BasicFileInfo::FInfo_GetFileComment(file);
        EXPECT_EQ(back, c.stored);
        EXPECT_LE(back.toUtf8().size(), BasicFileInfo::kMaxCommentBytes);
    }
    // An empty comment removes the attribute rather than storing an empty value, which reading the
    // comment back could not tell apart.
    BasicFileInfo::FInfo_SetFileComment(file, QString());
    EXPECT_FALSE(file.Attribute("user.xdg.comment").has_value());

    // A longer comment written by another program reads as its first 200 bytes.
    const QByteArray foreign = QString(80, QChar(0x3044)).toUtf8();
    // Written directly, past the setter and its cut: 80 characters of 3 bytes make 240, so the
    // getter has to cut to whole characters by itself.
    ASSERT_EQ(::lsetxattr(file.NativePathBytes().constData(), "user.xdg.comment", foreign.constData(),
                          size_t(foreign.size()), 0),
              0);
    EXPECT_EQ(BasicFileInfo::FInfo_GetFileComment(file), QString(66, QChar(0x3044)));
}

TEST_F(FinderSandbox, LabelsRoundTripAndRefuseNumbersOutsideTheSet) {
    const FolderItem file = MakeFile(QStringLiteral("l.png"));
    RequireUserAttributes(file);
    EXPECT_EQ(BasicFileInfo::FInfo_GetFileLabel(file), 0);
    // Counts down so that the loop ends on 0, the label that clears the attribute checked next.
    for (int32_t label = 7; label >= 0; --label) {
        BasicFileInfo::FInfo_SetFileLabel(file, label);
        EXPECT_EQ(BasicFileInfo::FInfo_GetFileLabel(file), label);
    }
    EXPECT_FALSE(file.Attribute("user.tavra.label").has_value()) << "label 0 leaves no attribute";

    // A known label is set first, so a refused number shows as "still 5" and cannot be mistaken
    // for a reset to 0.
    BasicFileInfo::FInfo_SetFileLabel(file, 5);
    SyslogLines log;
    for (const int32_t bad : {8, -1, 1000}) {
        BasicFileInfo::FInfo_SetFileLabel(file, bad);
        EXPECT_EQ(BasicFileInfo::FInfo_GetFileLabel(file), 5) << bad;
    }
    EXPECT_TRUE(log.Empty());

    struct Raw {
        QByteArray value;
        int32_t read;
    };
    // Blanks and line ends around the digit are tolerated; a number outside 0 to 7, other text or
    // an empty value reads as 0, no label.
    const Raw raws[] = {{"3", 3}, {" 6\n", 6}, {"8", 0}, {"12", 0}, {"x", 0}, {"", 0}, {"-1", 0}};
    for (const Raw& r : raws) {
        ASSERT_EQ(::lsetxattr(file.NativePathBytes().constData(), "user.tavra.label", r.value.constData(),
                              size_t(r.value.size()), 0),
                  0);
        EXPECT_EQ(BasicFileInfo::FInfo_GetFileLabel(file), r.read) << r.value.constData();
    }

    const FolderItem missing(Path(QStringLiteral("missing")));
    // Unlike a comment, a label for a missing file is dropped without a log line; the capture
    // begun above is still running and must stay empty.
    BasicFileInfo::FInfo_SetFileLabel(missing, 3);
    EXPECT_EQ(BasicFileInfo::FInfo_GetFileLabel(missing), 0);
    EXPECT_EQ(BasicFileInfo::FInfo_GetFileLabel(FolderItem()), 0);
    EXPECT_TRUE(log.Empty());
}

TEST_F(FinderSandbox, RefusedAttributesFailSoftlyAndLoseNothing) {
    // Linux refuses user attributes on symbolic links: a file system refusing them behaves so.
    const FolderItem target = MakeFile(QStringLiteral("target"));
    RequireUserAttributes(target);
    BasicFileInfo::FInfo_SetFileComment(target, QStringLiteral("keep me"));
    BasicFileInfo::FInfo_SetFileLabel(target, 2);
    ASSERT_TRUE(QFile::link(target.NativePath(), Path(QStringLiteral("link"))));
    const FolderItem link(Path(QStringLiteral("link")));

    SyslogLines log;
    BasicFileInfo::FInfo_SetFileComment(link, QStringLiteral("new"));
    BasicFileInfo::FInfo_SetFileLabel(link, 4);
    EXPECT_TRUE(log.Has(QStringLiteral("sender=FInfo,msg=SetFComment")));
    EXPECT_TRUE(log.Has(QStringLiteral("sender=FInfo,msg=SetLabelOfFile")));
    // The target does have a comment and a label, so an empty answer proves that the getters read
    // the link itself and do not follow it.
    EXPECT_EQ(BasicFileInfo::FInfo_GetFileComment(link), QString());
    EXPECT_EQ(BasicFileInfo::FInfo_GetFileLabel(link), 0);
    EXPECT_EQ(BasicFileInfo::FInfo_GetFileComment(target), QStringLiteral("keep me"));
    EXPECT_EQ(BasicFileInfo::FInfo_GetFileLabel(target), 2);

    // A comment for a file that is gone is logged too; the null item is reported as such.
    log.Clear();
    // The log was cleared first, since the line from the link's failed write would otherwise
    // satisfy this check.
    BasicFileInfo::FInfo_SetFileComment(FolderItem(Path(QStringLiteral("gone"))), QStringLiteral("x"));
    EXPECT_TRUE(log.Has(QStringLiteral("sender=FInfo,msg=SetFComment")));
    EXPECT_EQ(BasicFileInfo::FInfo_GetFileComment(FolderItem()), QString());
    EXPECT_TRUE(log.Has(QStringLiteral("sender=FInfo,msg=GetFComment")));
}

TEST_F(FinderSandbox, WindowProxyShowsTheFileAndIsRemoved) {
    const FolderItem file = MakeFile(QStringLiteral("proxy.jpg"));
    QWidget window;
    // Set beforehand so that the check below proves the call resets the flag; a new window is
    // unmodified anyway.
    window.setWindowModified(true);
    BasicFileInfo::FInfo_SetFileRefToWindow(file, &window);
    EXPECT_EQ(window.windowFilePath(), file.AbsolutePath());
    EXPECT_FALSE(window.isWindowModified());
    EXPECT_FALSE(window.windowIcon().isNull());

    SyslogLines log;
    // A missing file leaves the earlier proxy in place and logs nothing.
    BasicFileInfo::FInfo_SetFileRefToWindow(FolderItem(Path(QStringLiteral("missing"))), &window);
    EXPECT_EQ(window.windowFilePath(), file.AbsolutePath());
    EXPECT_TRUE(log.Empty());

    BasicFileInfo::FInfo_RemoveFileRefToWindow(&window);
    EXPECT_TRUE(window.windowFilePath().isEmpty());
    BasicFileInfo::FInfo_RemoveFileRefToWindow(nullptr);

    // Removing from a null window is silently accepted, but setting on one is logged with the
    // file's path.
    BasicFileInfo::FInfo_SetFileRefToWindow(file, nullptr);
    EXPECT_TRUE(
        log.Has(QStringLiteral("sender=BasicFileInfo,msg=FInfo_SetFileRefToWindow -- [Exception] error : path = ") +
                file.AbsolutePath()));
}

TEST_F(FinderSandbox, WindowProxyFromAWorkerIsSetOnTheMainThread) {
    const FolderItem file = MakeFile(QStringLiteral("worker.jpg"));
    QWidget window;
    // The lambda captures by reference, so the join has to come before file and window go out of
    // scope.
    std::thread worker([&] { BasicFileInfo::FInfo_SetFileRefToWindow(file, &window); });
    worker.join();
    EXPECT_TRUE(window.windowFilePath().isEmpty()) << "the worker must not touch the window itself";
    // The worker's request waits in the main thread's event queue. No event loop runs in this
    // test, so the queue is emptied by hand, and the path appears after that.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(window.windowFilePath(), file.AbsolutePath());
}

}  // namespace
