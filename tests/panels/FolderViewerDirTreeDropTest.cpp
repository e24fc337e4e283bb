// Drops on the rows of the side bar's folder tree, sent as real drop events: local files move
// into the row's folder (copied with the copy action or Option held), other URLs are passed over,
// and items dropped on the folder that holds them stay there without a dialog.
#include "panels/FolderViewerDirTree.h"

#include <QCoreApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include <gtest/gtest.h>

#include "framework/InputState.h"
#include "panels/KiriFolderTreeListItem.h"
#include "support/FakeVolumes.h"
#include "support/MessageRecorder.h"
#include "support/Sandbox.h"

namespace {

class FolderViewerDirTreeDropTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(volumes->IsValid());
        volumes->EditVolumes()[0].root = box.MakeFolder(QStringLiteral("boot"));
        volumes->EditVolumes()[1].root = box.MakeFolder(QStringLiteral("card"));
        box.MakeFolder(QStringLiteral("boot/dest"));
        box.MakeFolder(QStringLiteral("boot/dest/inner"));
        box.MakeFile(QStringLiteral("boot/src/a.jpg"), QByteArrayLiteral("A"));
        box.MakeFile(QStringLiteral("boot/src/写真 1.png"), QByteArrayLiteral("B"));
        tree.resize(260, 400);
        tree.Init(false);
        tree.show();
        tree.expand(tree.IndexAtRow(0));
    }

    int32_t RowOf(const QString& relative) const {
        for (int32_t i = 0; i < tree.ListCount(); ++i) {
            const auto item = std::dynamic_pointer_cast<KiriFolderTreeListItem>(tree.GetItemForRow(i));
            if (item && item->GetFolderItem() == box.Item(relative)) return i;
        }
        return -1;
    }
    // Drags the URLs onto the row and drops them there as the window system would: the drop
    // reaches only a widget that took the drag's entry.
    void DropOn(int32_t row, const QList<QUrl>& urls, Qt::DropAction action) {
        ASSERT_GE(row, 0);
        QMimeData data;
        data.setUrls(urls);
        const QPoint at = tree.visualRect(tree.IndexAtRow(row)).center();
        QDragEnterEvent enter(at, action, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(tree.viewport(), &enter);
        ASSERT_TRUE(enter.isAccepted());
        QDragMoveEvent move(at, action, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(tree.viewport(), &move);
        QDropEvent drop(at, action, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(tree.viewport(), &drop);
        ASSERT_TRUE(drop.isAccepted());
    }
    QUrl Url(const QString& relative) const { return QUrl::fromLocalFile(box.Path(relative)); }
    bool Has(const QString& relative) const { return box.Item(relative).Exists(); }

    ScopedFakeVolumes volumes;
    Sandbox box;
    FolderViewerDirTree tree;
};

TEST_F(FolderViewerDirTreeDropTest, LocalFilesMoveOrCopyIntoTheRowsFolder) {
    struct Case {
        const char* name;
        const char* folder;
        Qt::DropAction action;
        bool alt;
        bool copied;
    };
    const Case cases[] = {
        {"move", "boot/dest", Qt::MoveAction, false, false},
        {"copy action", "boot/dest", Qt::CopyAction, false, true},
        {"Option held", "boot/dest", Qt::MoveAction, true, true},
        {"into a folder listed deeper", "boot/dest/inner", Qt::MoveAction, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        box.MakeFile(QStringLiteral("boot/src/a.jpg"), QByteArrayLiteral("A"));
        box.MakeFile(QStringLiteral("boot/src/写真 1.png"), QByteArrayLiteral("B"));
        const QString to = QString::fromLatin1(c.folder);
        box.Remove(to + QStringLiteral("/a.jpg"));
        box.Remove(to + QStringLiteral("/写真 1.png"));
        if (to.endsWith(QStringLiteral("inner"))) tree.expand(tree.IndexAtRow(RowOf(QStringLiteral("boot/dest"))));
        MessageRecorder messages;
        ScopedFakeInputState keys;
        if (c.alt) keys.SetModifiers(Qt::AltModifier);

        DropOn(RowOf(to), {Url(QStringLiteral("boot/src/a.jpg")), Url(QStringLiteral("boot/src/写真 1.png"))}, c.action);

        EXPECT_EQ(box.Read(to + QStringLiteral("/a.jpg")), QByteArrayLiteral("A"));
        EXPECT_EQ(box.Read(to + QStringLiteral("/写真 1.png")), QByteArrayLiteral("B"));
        EXPECT_EQ(Has(QStringLiteral("boot/src/a.jpg")), c.copied);
        EXPECT_EQ(Has(QStringLiteral("boot/src/写真 1.png")), c.copied);
        EXPECT_TRUE(messages.Requests().empty());
        // The copy's Option key was held for the drop only.
        EXPECT_EQ(InputState::Current().OptionKey(), c.alt);
    }
}

TEST_F(FolderViewerDirTreeDropTest, OtherURLsAndTheFolderHoldingTheItemsChangeNothing) {
    const QUrl web(QStringLiteral("http://example.com/a.jpg"));
    MessageRecorder messages;

    DropOn(RowOf(QStringLiteral("boot/dest")), {web}, Qt::MoveAction);
    EXPECT_FALSE(Has(QStringLiteral("boot/dest/a.jpg")));
    // Among local files a web address is passed over.
    DropOn(RowOf(QStringLiteral("boot/dest")), {web, Url(QStringLiteral("boot/src/a.jpg"))}, Qt::MoveAction);
    EXPECT_TRUE(Has(QStringLiteral("boot/dest/a.jpg")));
    EXPECT_FALSE(Has(QStringLiteral("boot/src/a.jpg")));

    // Dropped where they lie: nothing moves, nothing is duplicated, nobody is asked.
    const auto before = box.Item(QStringLiteral("boot/src")).Children().size();
    DropOn(RowOf(QStringLiteral("boot/src")), {Url(QStringLiteral("boot/src/写真 1.png"))}, Qt::MoveAction);
    EXPECT_EQ(box.Read(QStringLiteral("boot/src/写真 1.png")), QByteArrayLiteral("B"));
    EXPECT_EQ(box.Item(QStringLiteral("boot/src")).Children().size(), before);

    // Below the last row there is no folder to take the drop.
    tree.DropOnRow(nullptr, RowOf(QStringLiteral("boot/src")), Qt::MoveAction);
    QMimeData data;
    data.setUrls({Url(QStringLiteral("boot/src/写真 1.png"))});
    tree.DropOnRow(&data, -1, Qt::MoveAction);
    tree.DropOnRow(&data, tree.ListCount(), Qt::MoveAction);
    EXPECT_TRUE(Has(QStringLiteral("boot/src/写真 1.png")));
    EXPECT_TRUE(messages.Requests().empty());
}

}  // namespace
