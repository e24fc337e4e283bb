// File actions on names that are no valid UTF-8: the name's bytes are kept, and a look-alike
// (each bad byte read as U+FFFD) is another file, never a conflict to replace.
#include <QByteArray>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "FileActionTestSupport.h"
#include "framework/FolderItem.h"
#include "framework/InputState.h"
#include "model/FileAction.h"
#include "support/ByteFiles.h"
#include "support/FakeVolumes.h"

namespace {
// The byte 0xFF occurs nowhere in valid UTF-8. Reading this name as text gives U+FFFD in its
// place, and writing that text back gives the bytes of kLookAlike, so any detour through QString
// would land on the other file.
const QByteArray kBad("a\xff.jpg");
const QByteArray kLookAlike("a\xef\xbf\xbd.jpg");

// Files by the bytes of their paths, relative to the fake volumes' base ("boot/src/...").
class BytesTest : public ::testing::Test {
protected:
    // QTemporaryDir goes through text and cannot remove names that are no valid UTF-8.
    void TearDown() override {
        for (const FolderItem& child : m_volumes->Base().Children()) FileAction::DeleteFolder(child, false);
    }
    QByteArray At(const QByteArray& relative) const { return m_volumes->Base().NativePathBytes() + '/' + relative; }
    FolderItem Item(const QByteArray& relative) const { return FolderItem::FromNativeBytes(At(relative)); }
    // Made folder by folder by bytes (QDir would turn bad bytes into U+FFFD).
    FolderItem Folder(const QByteArray& relative) const {
        ByteFiles::MakeFolders(m_volumes->Base().NativePathBytes(), relative);
        return Item(relative);
    }
    // The part before the last slash is made first, so "boot/src/x" creates "boot/src"; the
    // relative path needs a folder part.
    FolderItem Write(const QByteArray& relative, const QByteArray& data) const {
        Folder(relative.left(relative.lastIndexOf('/')));
        ByteFiles::Write(At(relative), data);
        return Item(relative);
    }
    QByteArray Read(const QByteArray& relative) const { return ByteFiles::Read(At(relative)); }
    std::vector<QByteArray> Names(const QByteArray& relative) const {
        std::vector<QByteArray> names;
        for (const FolderItem& child : Item(relative).Children()) names.push_back(child.NameBytes());
        return names;
    }

    // Mutable so that the const helpers above can reach the volumes through it.
    mutable ScopedFakeVolumes m_volumes;
};

TEST_F(BytesTest, MovesAndCopiesKeepTheBytesAndNeverReplaceALookAlike) {
    const struct {
        const char* title;
        const char* from;  // "boot": moved on one volume; "card": copied from the other one
        bool option;
    } cases[] = {{"move", "boot", false}, {"copy from another volume", "card", false}, {"copy with Option", "boot", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        // Each case gets its own source and destination, for example "card/src-0" and
        // "boot/dst-copy-from-another-volume", so leftovers of one cannot disturb the next.
        const QByteArray src = QByteArray(c.from) + "/src-" + QByteArray::number(int(c.option));
        const QByteArray dst = "boot/dst-" + QByteArray(c.title).replace(' ', '-');
        Folder(src + "/dir\xfe");
        Folder(dst);
        const FolderItem file = Write(src + "/" + kBad, "bad");
        Write(src + "/dir\xfe/c\xff", "deep");
        // The look-alike already lies in the destination. If the names were compared as text, this
        // would raise the replace question, and the scripted answer would overwrite the file.
        Write(dst + "/" + kLookAlike, "other");
        MessageScript answers;  // would answer "入れ替え"
        ScopedFakeInputState keys;
        keys.SetModifiers(c.option ? Qt::AltModifier : Qt::NoModifier);
        EXPECT_EQ(FileAction::MoveFilesToDirectoryWithUI({file, Item(src + "/dir\xfe")}, Item(dst)), 0);
        EXPECT_TRUE(answers.Requests().empty()) << "a look-alike name is no conflict";
        EXPECT_EQ(Read(dst + "/" + kBad), "bad");
        EXPECT_EQ(Read(dst + "/" + kLookAlike), "other");
        EXPECT_EQ(Read(dst + "/dir\xfe/c\xff"), "deep");
        const bool moved = !c.option && QByteArray(c.from) == "boot";
        EXPECT_EQ(Read(src + "/" + kBad), moved ? QByteArray("<none>") : QByteArray("bad"));
        // The three are the moved or copied file, the look-alike and the folder.
        EXPECT_EQ(Names(dst).size(), 3u) << "no staging folder or renamed copy stays";
    }
}

TEST_F(BytesTest, ReplacingTheSameBytesGoesThroughTheStagingFolder) {
    Folder("boot/dst");
    const FolderItem file = Write("boot/src/" + kBad, "new");
    Write("boot/dst/" + kBad, "old");
    Write("boot/dst/" + kLookAlike, "other");
    MessageScript answers;
    // Here the names match byte for byte, so exactly one question is asked and its scripted answer
    // replaces the old file. Two names remaining means that the staging folder is gone again.
    EXPECT_EQ(FileAction::MoveFilesToDirectoryWithUI({file}, Item("boot/dst")), 0);
    EXPECT_EQ(answers.Requests().size(), 1u);
    EXPECT_EQ(Read("boot/dst/" + kBad), "new");
    EXPECT_EQ(Read("boot/dst/" + kLookAlike), "other");
    EXPECT_EQ(Names("boot/dst").size(), 2u);
    EXPECT_FALSE(file.Exists());
}

TEST_F(BytesTest, DuplicatesCopiesTrashAndExtensionsKeepTheBytes) {
    MessageScript answers;
    ScopedFakeInputState keys;
    keys.SetModifiers(Qt::AltModifier);
    const FolderItem dst = Folder("boot/dup");
    const FolderItem photo = Write("boot/dup/" + kBad, "A");
    // Source and destination folder are the same, so with Option held the file is duplicated under
    // a new name. The suffix goes between the body and ".jpg", and the bad byte stays in the body.
    EXPECT_EQ(FileAction::MoveFilesToDirectoryWithUI({photo}, dst), 0);
    EXPECT_EQ(Read("boot/dup/a\xff" + QStringLiteral("のコピー").toUtf8() + ".jpg"), "A");

    Folder("boot/tree/in\xfe");
    Write("boot/tree/in\xfe/x\xff", "x");
    Folder("boot/copies");
    // The folder lands inside the destination under its own name, and bad bytes have to survive at
    // each level below it.
    EXPECT_EQ(FileAction::CopyFolderTo(Item("boot/tree"), Item("boot/copies")), 0);
    EXPECT_EQ(Read("boot/copies/tree/in\xfe/x\xff"), "x");

    // The trash keeps the name in "files" and "info" (the record holds the path's bytes anyway).
    const FolderItem trashed = Write("boot/home/user/" + kBad, "T");
    EXPECT_EQ(FileAction::MoveFilesToTrash({trashed}), 0);
    const FolderItem trash = m_volumes->HomeTrash();
    EXPECT_TRUE(trash.Child(QStringLiteral("files")).ChildBytes(kBad).Exists());
    EXPECT_TRUE(trash.Child(QStringLiteral("info")).ChildBytes(kBad + ".trashinfo").Exists());

    FolderItem typed = Write("boot/types/" + kBad, "G");
    // The type is kept in an extended attribute, hence the skip. This part comes last so that the
    // checks above have run even where it is skipped.
    if (!typed.SetMacType(QStringLiteral("GIFf"))) GTEST_SKIP() << "the file system refuses user attributes";
    ASSERT_TRUE(FileAction::CorrectExtension(typed));
    // CorrectExtension also updates the item passed in, so it names the renamed file afterwards.
    EXPECT_EQ(typed.NameBytes(), "a\xff.gif");
    EXPECT_EQ(Read("boot/types/a\xff.gif"), "G");
}

TEST_F(BytesTest, NamesByBytesCutWholeCharactersAndNumberFreeNames) {
    // The budget counts bytes. "あ" takes three, so after "a" it needs a budget of 4; with 3 it is
    // left out whole. The literal "ab\xff" "cd" is split because c and d are hex digits and would
    // otherwise join the escape.
    const struct {
        QByteArray name;
        int budget;
        QByteArray cut;
    } cuts[] = {
        {"ab\xff" "cd", 3, "ab\xff"},
        {"a\xe3\x81\x82\xff", 3, "a"},      // "あ" is not split
        {"a\xe3\x81\x82\xff", 4, "a\xe3\x81\x82"},
        {"\xe3\x81\xff\xff", 2, "\xe3\x81"},  // a broken sequence counts byte by byte
        {"abc", 0, ""},
    };
    for (const auto& c : cuts)
        EXPECT_EQ(FileAction::CutNameBytes(c.name, c.budget), c.cut) << c.name.toHex().toStdString();

    // A leading dot starts no extension, and a trailing dot stays in the body, so body and
    // extension can be joined again without losing it.
    const struct {
        QByteArray name, body, extension;
    } splits[] = {{kBad, "a\xff", "jpg"}, {".pro\xff", ".pro\xff", ""}, {"x\xff.", "x\xff.", ""}, {"n\xff", "n\xff", ""}};
    for (const auto& s : splits) {
        QByteArray body, extension;
        FileAction::SplitNameBytes(s.name, body, extension);
        EXPECT_EQ(body, s.body) << s.name.toHex().toStdString();
        EXPECT_EQ(extension, s.extension) << s.name.toHex().toStdString();
    }

    const FolderItem folder = Folder("boot/free");
    EXPECT_EQ(FileAction::FindNameBytes(folder, "a\xff", "jpg"), kBad);
    Write("boot/free/" + kBad, "1");
    // Numbering starts at 2, before the extension, once the plain name is taken. The look-up goes
    // by bytes as well.
    EXPECT_EQ(FileAction::FindNameBytes(folder, "a\xff", "jpg"), "a\xff_2.jpg");
    EXPECT_EQ(FileAction::FindNameBytes(folder, "a", "jpg"), "a.jpg") << "valid names as FindName";
    // A slash cannot be part of a name, so the answer is empty and callers must check for that.
    EXPECT_TRUE(FileAction::FindNameBytes(folder, "a/\xff", "jpg").isEmpty());
}

TEST_F(BytesTest, TypingTheShownNameRenamesToIt) {
    FolderItem item = Write("boot/ren/" + kBad, "R");
    // The typed text equals the shown name, yet its bytes differ from those on disk. Comparing the
    // two as text would take this for no change and skip the rename.
    EXPECT_EQ(FileAction::SetFileNameWithUI(item, item.Name()), 0);
    EXPECT_EQ(item.NameBytes(), kLookAlike);
    EXPECT_EQ(Read("boot/ren/" + kLookAlike), "R");
}
}  // namespace
