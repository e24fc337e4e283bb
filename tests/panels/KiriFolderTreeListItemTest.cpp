// The file icons of the folder tree's rows: files of one extension share the icon the first of
// them was given, and names whose patterns go beyond their last extension ("a.tar.gz") or that
// tell case apart ("x.C") still get the icon of their own type. Two rows share an icon exactly
// when the file type database gives their names one icon.
#include "panels/KiriFolderTreeListItem.h"

#include <QMimeDatabase>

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

}  // namespace
