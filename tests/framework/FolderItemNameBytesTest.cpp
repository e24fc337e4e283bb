// Names that are no valid UTF-8: every change goes by the name's bytes, so such a name is never
// turned into its look-alike (each bad byte read as U+FFFD), which may be another file.
#include <fcntl.h>
#include <unistd.h>

#include <functional>

#include "ChangeSandbox.h"
#include "support/ByteFiles.h"

namespace {
const QByteArray kBad("a\xff.jpg");               // no valid UTF-8
const QByteArray kLookAlike("a\xef\xbf\xbd.jpg");  // "a\uFFFD.jpg": what kBad reads as

// Removes everything below the folder by the names' bytes (QTemporaryDir goes through text and
// cannot remove names that are no valid UTF-8).
void removeBelow(const FolderItem& folder) {
    for (FolderItem child : folder.Children()) {
        if (child.Directory()) removeBelow(child);
        child.Delete();
    }
}

class NameBytes : public ChangeSandbox {
protected:
    void TearDown() override {
        removeBelow(Root());
        ChangeSandbox::TearDown();
    }
    QByteArray At(const QByteArray& relative) const { return PathBytes(QString()) + relative; }
    void WriteBytes(const QByteArray& relative, const QByteArray& data) const { ByteFiles::Write(At(relative), data); }
    void FolderBytes(const QByteArray& relative) const { ASSERT_EQ(::mkdir(At(relative).constData(), 0755), 0); }
    QByteArray ReadBytes(const QByteArray& relative) const { return ByteFiles::Read(At(relative)); }
    FolderItem ItemBytes(const QByteArray& relative) const { return FolderItem::FromNativeBytes(At(relative)); }
};

TEST_F(NameBytes, ItemsKeepTheBytesWhileTheTextShowsReplacements) {
    FolderBytes("dir");
    WriteBytes("dir/" + kBad, "bad");
    const FolderItem folder = Item(U("dir"));
    const std::vector<FolderItem> children = folder.Children();
    ASSERT_EQ(children.size(), 1u);
    const FolderItem item = children.front();
    EXPECT_EQ(item.NameBytes(), kBad);
    EXPECT_EQ(item.Name(), U("a\xef\xbf\xbd.jpg")) << "shown with U+FFFD";
    EXPECT_EQ(folder.ChildBytes(item.NameBytes()), item);
    EXPECT_NE(folder.Child(item.Name()), item) << "the text names the look-alike";
    EXPECT_EQ(FolderItem(QStringLiteral("/")).NameBytes(), "/");
    EXPECT_TRUE(FolderItem().NameBytes().isEmpty());

    const struct {
        QByteArray name;
        bool valid;
    } names[] = {{kBad, true}, {"\xfe\xff", true}, {"", false}, {".", false}, {"..", false},
                 {"a/b", false}, {QByteArray("a\0b", 3), false}, {"...", true}};
    for (const auto& n : names) {
        EXPECT_EQ(FolderItem::IsValidNameBytes(n.name), n.valid) << n.name.toHex().toStdString();
        EXPECT_EQ(folder.ChildBytes(n.name).IsNull(), !n.valid) << n.name.toHex().toStdString();
    }
}

// Each change of an item named kBad, into a folder that already holds its look-alike: before,
// the change took the look-alike's name and failed on it (or replaced it).
TEST_F(NameBytes, MovesAndCopiesLandUnderTheSameBytes) {
    const struct {
        const char* title;
        bool crossDevice;
        std::function<bool(FolderItem&, const FolderItem&)> change;
        bool sourceStays;
    } cases[] = {
        {"move", false, [](FolderItem& i, const FolderItem& d) { return i.MoveFileTo(d); }, false},
        {"move across devices", true, [](FolderItem& i, const FolderItem& d) { return i.MoveFileTo(d); }, false},
        {"copy", false, [](FolderItem& i, const FolderItem& d) { return i.CopyFileTo(d); }, true},
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        const QByteArray base = "r" + QByteArray::number(++round);
        FolderBytes(base);
        FolderBytes(base + "/src");
        FolderBytes(base + "/dest");
        WriteBytes(base + "/src/" + kBad, "bad");
        WriteBytes(base + "/dest/" + kLookAlike, "other");
        // A folder of such names moves with every name inside it kept.
        FolderBytes(base + "/src/dir\xfe");
        WriteBytes(base + "/src/dir\xfe/c\xff", "deep");
        FolderItemSeam::SetRename(c.crossDevice ? FolderItemSeam::RenameFn([](const QByteArray& from, const QByteArray& to,
                                                                               unsigned flags) {
            return from.contains("/.tavra-") ? FolderItemSeam::RealRename(from, to, flags) : EXDEV;
        })
                                                : FolderItemSeam::RenameFn());
        const FolderItem dest = ItemBytes(base + "/dest");
        FolderItem file = ItemBytes(base + "/src/" + kBad);
        ASSERT_TRUE(c.change(file, dest)) << file.LastErrorCode();
        FolderItem folder = ItemBytes(base + "/src/dir\xfe");
        ASSERT_TRUE(c.change(folder, dest)) << folder.LastErrorCode();
        FolderItemSeam::SetRename({});

        EXPECT_EQ(ReadBytes(base + "/dest/" + kBad), "bad");
        EXPECT_EQ(ReadBytes(base + "/dest/" + kLookAlike), "other") << "the look-alike is another file";
        EXPECT_EQ(ReadBytes(base + "/dest/dir\xfe/c\xff"), "deep");
        EXPECT_EQ(ReadBytes(base + "/src/" + kBad), c.sourceStays ? QByteArray("bad") : QByteArray("<none>"));
        if (!c.sourceStays) {
            EXPECT_EQ(file, ItemBytes(base + "/dest/" + kBad)) << "the item names its new place";
        }
        EXPECT_EQ(ItemBytes(base + "/dest").Children().size(), 3u);
    }
}

TEST_F(NameBytes, RenamesGoByBytes) {
    WriteBytes(kBad, "bad");
    WriteBytes("b\xfe.jpg", "taken");
    FolderItem item = ItemBytes(kBad);
    EXPECT_FALSE(item.RenameBytes("b\xfe.jpg"));
    EXPECT_EQ(item.LastErrorCode(), EEXIST);
    EXPECT_FALSE(item.RenameBytes("x/y"));
    EXPECT_EQ(item.LastErrorCode(), EINVAL);
    ASSERT_TRUE(item.RenameBytes("c\xfd.jpg"));
    EXPECT_EQ(ReadBytes("c\xfd.jpg"), "bad");
    EXPECT_EQ(item.NameBytes(), "c\xfd.jpg");
    // The text the user sees, typed back, is a new (valid) name: the file gets it, nothing is
    // taken for "the same name".
    ASSERT_TRUE(item.Rename(item.Name()));
    EXPECT_EQ(item.NameBytes(), "c\xef\xbf\xbd.jpg");
    EXPECT_EQ(ReadBytes("c\xef\xbf\xbd.jpg"), "bad");
    EXPECT_EQ(ReadBytes("c\xfd.jpg"), "<none>");
}
}  // namespace
