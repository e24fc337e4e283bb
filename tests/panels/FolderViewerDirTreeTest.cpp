// The side bar's folder tree with the standard theme: the style's colours and font read when it
// opens, unselected rows painted with the fill colour, and a screenshot of a revealed path
// (build/screens/folder-tree.png).
#include "panels/FolderViewerDirTree.h"

#include <QDir>
#include <QImage>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "style/ThemeSandbox.h"
#include "support/FakeVolumes.h"
#include "support/Sandbox.h"

namespace {

TEST(FolderViewerDirTree, PaintsUnselectedRowsInTheDirListStyle) {
    StandardTheme theme;
    ScopedFakeVolumes volumes;
    Sandbox box;
    auto& list = volumes->EditVolumes();
    list[0].root = box.MakeFolder(QStringLiteral("boot"));
    list[0].name = QStringLiteral("Macintosh HD");
    list[1].root = box.MakeFolder(QStringLiteral("card"));
    list[1].name = QStringLiteral("写真カード");
    for (const char* path : {"boot/Applications", "boot/home/user/Desktop", "boot/home/user/Documents",
                             "boot/home/user/Pictures/2023", "boot/home/user/Pictures/2024/旅行", "boot/home/user/Music",
                             "boot/usr", "card/DCIM"})
        box.MakeFolder(QString::fromUtf8(path));

    FolderViewerDirTree tree;
    tree.resize(240, 360);
    QSignalSpy opened(&tree, &KiriTreeList::Open);
    QObject::connect(&tree, &KiriTreeList::Open, &tree, [&tree] { tree.Init(false); });
    tree.show();
    ASSERT_EQ(opened.count(), 1);
    // The standard theme's side bar tint and text.
    EXPECT_EQ(tree.GetFillColor(), QColor(0xEE, 0xF2, 0xF7));
    EXPECT_EQ(tree.palette().color(QPalette::Text), tree.GetTextColor());
    ASSERT_EQ(tree.ListCount(), 2);

    tree.SetFolderItem(box.Item(QStringLiteral("boot/home/user/Pictures/2024")));
    ASSERT_EQ(tree.GetFolderItem(), box.Item(QStringLiteral("boot/home/user/Pictures/2024")));
    const QImage shot = tree.grab().toImage();
    QDir().mkpath(QStringLiteral(TAVRA_SCREENS_DIR));
    EXPECT_TRUE(shot.save(QStringLiteral(TAVRA_SCREENS_DIR "/folder-tree.png")));

    // Right end of the first row (unselected) and of the selected row.
    const QRect first = tree.visualRect(tree.IndexAtRow(0));
    const QRect selected = tree.visualRect(tree.IndexAtRow(tree.ListIndex()));
    const QPoint origin = tree.viewport()->mapTo(&tree, QPoint(0, 0));
    const int x = origin.x() + tree.viewport()->width() - 3;
    EXPECT_EQ(QColor(shot.pixel(x, origin.y() + first.center().y())), tree.GetFillColor());
    EXPECT_NE(QColor(shot.pixel(x, origin.y() + selected.center().y())), tree.GetFillColor());
}

}  // namespace
