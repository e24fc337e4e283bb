/*
 * Runs FileAction's reading, creating and deleting of files against real files and compares the
 * answer with what is then on disk. Each test lays out its files in a Sandbox, calls the function,
 * and looks at the result through plain Qt or FolderItem calls. Where a LogLines is made before
 * the calls, it tells a logged failure from a silent one. The delete tests share a fixture that
 * builds one tree with a link out of it and unlocks the files again afterwards.
 */
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "FileActionTestSupport.h"
#include "support/Sandbox.h"
#include "framework/FolderItem.h"
#include "model/FileAction.h"

namespace {

// Goes straight to the native path with QFile, so what CreateTextFile wrote is judged without help
// from ReadTextFile. The marker keeps a file that cannot be opened apart from an empty one.
QByteArray contents(const FolderItem& item) {
    QFile f(item.NativePath());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

TEST(ReadTextFileTest, SizeLimitAndFailures) {
    Sandbox box;
    LogLines log;
    struct Case {
        int size;
        int64_t limit;
        bool read;
    };
    // The limit is inclusive: 1000 bytes pass a limit of 1000, while 1001 do not. Zero and
    // negative limits switch the check off, so 5000 bytes are read with either.
    const std::vector<Case> cases = {
        {1000, 1000, true}, {1001, 1000, false}, {5000, 0, true}, {5000, -1, true}, {0, 1000, true}, {2, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        const QByteArray data(c.size, 'k');
        const FolderItem item = box.MakeFile(QStringLiteral("item%1.txt").arg(c.size), data);
        // ReadTextFile has no error value of its own; a refusal gives an empty string, just as an
        // empty file does. That is why the log is looked at after the loop.
        EXPECT_EQ(FileAction::ReadTextFile(item, std::nullopt, c.limit), c.read ? QString::fromLatin1(data) : QString());
    }
    EXPECT_TRUE(log.Has(QStringLiteral("ReadTextFile:item1001.txtは指定サイズ1000byteを超えるため、展開を中止します")));
    EXPECT_TRUE(log.Has(QStringLiteral("sender=FileAction")));

    EXPECT_EQ(FileAction::ReadTextFile(FolderItem(), std::nullopt, 0), QString());
    EXPECT_EQ(FileAction::ReadTextFile(box.Item(QStringLiteral("missing.txt")), std::nullopt, 0), QString());
    const FolderItem folder = box.MakeFolder(QStringLiteral("folder"));
    EXPECT_EQ(FileAction::ReadTextFile(folder, std::nullopt, 0), QString());
    EXPECT_TRUE(log.Has(QStringLiteral("ReadTextFile:folderを展開できません")));
    // A pipe would block the reader for ever: it is refused like any other non-file.
    ASSERT_EQ(::mkfifo(QFile::encodeName(box.Path(QStringLiteral("pipe"))).constData(), 0600), 0);
    EXPECT_EQ(FileAction::ReadTextFile(box.Item(QStringLiteral("pipe")), std::nullopt, 0), QString());
}

TEST(ReadTextFileTest, Encodings) {
    Sandbox box;
    const QString text = QStringLiteral("ツールバー項目\nline 2");
    const FolderItem utf8 = box.MakeFile(QStringLiteral("utf8.txt"), text.toUtf8());
    EXPECT_EQ(FileAction::ReadTextFile(utf8, std::nullopt, 1000), text);
    EXPECT_EQ(FileAction::ReadTextFile(utf8, QStringConverter::Utf8, 1000), text);
    // The lone byte E9 is é in Latin-1 but not valid UTF-8, so the expected text comes out only if
    // the given encoding is really used.
    const FolderItem latin1 = box.MakeFile(QStringLiteral("latin1.txt"), QByteArray("caf\xe9"));
    EXPECT_EQ(FileAction::ReadTextFile(latin1, QStringConverter::Latin1, 0), QStringLiteral("café"));
    // The length has to be given: the literal holds zero bytes, and without the 4 the array would
    // end after "a".
    const FolderItem utf16 = box.MakeFile(QStringLiteral("utf16.txt"), QByteArray("a\0b\0", 4));
    EXPECT_EQ(FileAction::ReadTextFile(utf16, QStringConverter::Utf16LE, 0), QStringLiteral("ab"));
    // A link is read through to its file.
    const FolderItem link = box.MakeLink(QStringLiteral("link.txt"), box.Path(QStringLiteral("utf8.txt")));
    EXPECT_EQ(FileAction::ReadTextFile(link, std::nullopt, 0), text);
}

TEST(CreateTextFileTest, WritesKeepsOrReplaces) {
    Sandbox box;
    LogLines log;
    const FolderItem item = box.Item(QStringLiteral("item.txt"));
    const QString text = QStringLiteral("項目の中身");
    // The last argument decides only what happens to an existing file: true keeps it, false
    // replaces it. Nothing is there yet, so the file is made in spite of true.
    EXPECT_TRUE(FileAction::CreateTextFile(item, text, true));
    EXPECT_EQ(contents(item), text.toUtf8());

    // Keep: the existing file is left as it was.
    EXPECT_FALSE(FileAction::CreateTextFile(item, QStringLiteral("other"), true));
    EXPECT_EQ(contents(item), text.toUtf8());

    // Replace: the new text, nothing appended, no line end added, no temporary left behind.
    EXPECT_TRUE(FileAction::CreateTextFile(item, QStringLiteral("short"), false));
    // The old text had 15 bytes (five characters of three bytes each) and the new one has 5, so a
    // write that did not cut the file would leave a visible tail.
    EXPECT_EQ(contents(item), QByteArray("short"));
    EXPECT_EQ(box.Root().Children().size(), 1u);

    // A null string is valid text: it makes a file of zero bytes.
    EXPECT_TRUE(FileAction::CreateTextFile(box.Item(QStringLiteral("empty.txt")), QString(), false));
    EXPECT_EQ(box.Item(QStringLiteral("empty.txt")).Length(), 0);

    EXPECT_FALSE(FileAction::CreateTextFile(FolderItem(), text, false));
    // Neither the kept file nor the null item has logged anything; both just answer false. The
    // failures below do reach the log.
    EXPECT_TRUE(log.Lines().isEmpty());

    // A file in a folder that is not there cannot be made; the failure is logged.
    const FolderItem nowhere = box.Item(QStringLiteral("missing/item.txt"));
    EXPECT_FALSE(FileAction::CreateTextFile(nowhere, text, false));
    EXPECT_FALSE(FileAction::CreateTextFile(nowhere, text, true));
    EXPECT_TRUE(log.Has(QStringLiteral("CreateTextFile:ファイルの作成に失敗しました@") + nowhere.NativePath()));

    // A folder of that name is never replaced by a file.
    const FolderItem folder = box.MakeFolder(QStringLiteral("folder"));
    box.MakeFile(QStringLiteral("folder/inside"), "kept");
    EXPECT_FALSE(FileAction::CreateTextFile(folder, text, false));
    EXPECT_TRUE(folder.Directory());
    EXPECT_EQ(contents(box.Item(QStringLiteral("folder/inside"))), QByteArray("kept"));
}

class DeleteFolderTest : public ::testing::Test {
protected:
    // a/ with 1.txt, 2.txt, sub/ (x.txt, y.txt), link -> outside, and a folder outside it.
    void SetUp() override {
        box.MakeFile(QStringLiteral("a/1.txt"), "1");
        box.MakeFile(QStringLiteral("a/2.txt"), "2");
        box.MakeFile(QStringLiteral("a/sub/x.txt"), "x");
        box.MakeFile(QStringLiteral("a/sub/y.txt"), "y");
        box.MakeFile(QStringLiteral("outside/keep.txt"), "keep");
        // The link leads to a folder beside "a", so a deletion that followed it would take
        // outside/keep.txt along.
        box.MakeLink(QStringLiteral("a/link"), box.Path(QStringLiteral("outside")));
    }
    void TearDown() override {
        for (const char* path : {"a/1.txt", "a/sub/x.txt", "a/sub/y.txt", "a/2.txt"}) {
            FolderItem item = box.Item(QLatin1String(path));
            // Tests delete some of these files themselves, hence the check before unlocking.
            if (item.Exists()) item.SetLocked(false);
        }
    }
    // Returns void because ASSERT macros need that; a failure leaves this helper, not the calling
    // test.
    void Lock(const char* path) { ASSERT_TRUE(box.Item(QLatin1String(path)).SetLocked(true)); }
    bool Has(const char* path) const { return box.Item(QLatin1String(path)).Exists(); }

    Sandbox box;
    LogLines log;
};

TEST_F(DeleteFolderTest, DeletesTheWholeTreeButNotWhatLinksPointTo) {
    EXPECT_EQ(FileAction::DeleteFolder(box.Item(QStringLiteral("a")), true), 0);
    EXPECT_FALSE(Has("a"));
    EXPECT_TRUE(Has("outside/keep.txt"));
    EXPECT_TRUE(log.Lines().isEmpty());
}

TEST_F(DeleteFolderTest, MissingItemAndSingleFiles) {
    // A null item and a path with nothing behind it give the same code, 1. Success is 0 and a
    // locked file 6.
    EXPECT_EQ(FileAction::DeleteFolder(FolderItem(), false), 1);
    EXPECT_EQ(FileAction::DeleteFolder(box.Item(QStringLiteral("nothing")), false), 1);
    EXPECT_EQ(FileAction::DeleteFolder(box.Item(QStringLiteral("a/2.txt")), true), 0);
    EXPECT_FALSE(Has("a/2.txt"));
    EXPECT_EQ(FileAction::DeleteFolder(box.Item(QStringLiteral("a/link")), true), 0);
    EXPECT_FALSE(Has("a/link"));
    EXPECT_TRUE(Has("outside/keep.txt"));
    // A locked file stays.
    Lock("a/1.txt");
    EXPECT_EQ(FileAction::DeleteFolder(box.Item(QStringLiteral("a/1.txt")), true), 6);
    EXPECT_TRUE(Has("a/1.txt"));
}

TEST_F(DeleteFolderTest, LockedFileStopsWhenAskedAndChildrenGoLastToFirst) {
    // Children are taken from the last: "sub" (with y.txt, then x.txt), "link", "2.txt", "1.txt".
    Lock("a/sub/x.txt");
    // With true the first error ends the walk, and the code of a file two levels down comes back
    // unchanged from the outermost call.
    EXPECT_EQ(FileAction::DeleteFolder(box.Item(QStringLiteral("a")), true), 6);
    EXPECT_FALSE(Has("a/sub/y.txt"));  // visited before the locked file
    EXPECT_TRUE(Has("a/sub/x.txt"));
    EXPECT_TRUE(Has("a/link"));  // not visited yet
    EXPECT_TRUE(Has("a/2.txt"));
    EXPECT_TRUE(Has("a/1.txt"));
    EXPECT_TRUE(log.Lines().isEmpty());
}

TEST_F(DeleteFolderTest, LockedFileIsLeftAndTheRestDeletedWithoutStopping) {
    Lock("a/sub/x.txt");
    Lock("a/1.txt");
    // With false the walk goes past locked files but still answers 6 at the end.
    EXPECT_EQ(FileAction::DeleteFolder(box.Item(QStringLiteral("a")), false), 6);
    EXPECT_TRUE(Has("a/sub/x.txt"));
    EXPECT_TRUE(Has("a/1.txt"));
    EXPECT_FALSE(Has("a/sub/y.txt"));
    EXPECT_FALSE(Has("a/2.txt"));
    EXPECT_FALSE(Has("a/link"));
    EXPECT_TRUE(Has("outside/keep.txt"));
    // The two left are 1.txt and sub; sub cannot go because the locked x.txt is still in it.
    EXPECT_EQ(box.Item(QStringLiteral("a")).Children().size(), 2u);
    EXPECT_TRUE(log.Has(QStringLiteral("sender=ZuEx:FileAction")));
    EXPECT_TRUE(log.Has(QStringLiteral("Err@DeletFolder フォルダの削除に失敗しました。エラーコード：6")));
}

}  // namespace
