// The file icons of the folder tree's rows: files of one extension share the icon the first of
// them was given, and names whose patterns go beyond their last extension ("a.tar.gz") or that
// tell case apart ("x.C") still get the icon of their own type. Two rows share an icon exactly
// when the file type database gives their names one icon. The rows' texts are the names decoded
// as the file system's bytes decode, each row's its own.
#include "panels/KiriFolderTreeListItem.h"

#include <QFile>
#include <QMimeDatabase>

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/Sandbox.h"

namespace {

QString IconNameOfFileName(const QString& name) {
    const QMimeType type = QMimeDatabase().mimeTypeForFile(name, QMimeDatabase::MatchExtension);
    return type.isValid() ? type.iconName() : QStringLiteral("text-x-generic");
}

TEST(KiriFolderTreeListItemTest, FileRowsShareAnIconExactlyWhenTheirTypesDo) {
    Sandbox box;
    // Listed in this order: the single extensions come before the longer patterns they end with.
    const QStringList names = {"a.gz",  "b.jpg", "c.jpg",  "d.tar.gz", "e.JPG",    "f.c",
                               "g.C",   "h.txt", "i.v2.jpg", "Makefile", "notes.tar.gz"};
    for (const QString& name : names) box.MakeFile(QStringLiteral("files/") + name);
    auto folder = std::make_shared<KiriFolderTreeListItem>(box.Item(QStringLiteral("files")));
    const KiriTreeListItem::List& children = folder->ChildItems();
    ASSERT_EQ(children.size(), size_t(names.size()));
    for (const auto& child : children) ASSERT_FALSE(child->Icon.isNull()) << child->Text.toStdString();
    for (const auto& one : children)
        for (const auto& other : children) {
            const bool sameType = IconNameOfFileName(one->Text) == IconNameOfFileName(other->Text);
            EXPECT_EQ(one->Icon.cacheKey() == other->Icon.cacheKey(), sameType)
                << one->Text.toStdString() << " / " << other->Text.toStdString();
        }
}

// Rows show each name as the file system's bytes decode, whatever the bytes are, and a row's text
// is its own: changing it, or letting the rest of the listing go, leaves the others as they were.
TEST(KiriFolderTreeListItemTest, RowTextsAreTheDecodedNamesAndIndependent) {
    Sandbox box;
    box.MakeFolder(QStringLiteral("names"));
    std::vector<QByteArray> names = {"plain.jpg", "\xe5\x86\x99\xe7\x9c\x9f.png", "\xef\xbb\xbf" "bom.txt",
                                     "bad\xff\xfe.jpg", "cut\xe5\x86.jpg", "\xf0\x9f\x93\xb7 camera"};
    // Enough long names to fill more than one block of text.
    for (int i = 0; i < 300; ++i) names.push_back("long name number " + QByteArray::number(i) + " of the listing.jpg");
    for (const QByteArray& name : names) {
        const int fd = ::open((box.PathBytes(QStringLiteral("names")) + '/' + name).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0) << name.toStdString();
        ::close(fd);
    }
    auto folder = std::make_shared<KiriFolderTreeListItem>(box.Item(QStringLiteral("names")));
    KiriTreeListItem::List children = folder->ChildItems();
    ASSERT_EQ(children.size(), names.size());
    std::vector<QString> expected;
    for (const auto& child : children) {
        const auto* item = dynamic_cast<const KiriFolderTreeListItem*>(child.get());
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(child->Text, QFile::decodeName(item->GetFolderItem().NameBytes()))
            << item->GetFolderItem().NameBytes().toStdString();
        expected.push_back(child->Text);
    }
    folder.reset();
    children.front()->Text += QStringLiteral(" (changed)");
    children.back()->Text.replace(0, 1, QStringLiteral("X"));
    EXPECT_EQ(children.front()->Text, expected.front() + QStringLiteral(" (changed)"));
    for (size_t i = 1; i + 1 < children.size(); ++i) EXPECT_EQ(children[i]->Text, expected[i]);
    children.erase(children.begin() + 1, children.end() - 1);
    EXPECT_EQ(children.back()->Text, QStringLiteral("X") + expected.back().mid(1));
}

}  // namespace
