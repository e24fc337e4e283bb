// The folder list of the side bar: rows follow the folder's count (kept rows stay), every
// folder assignment and rebuild is logged, FolderChanged/FileChanged are raised as the window
// expects, no folder gives an empty list, and the row geometry follows the style's textSize.
#include "panels/TavraFolderListbox.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "model/TavraFolder.h"
#include "style/ThemeSandbox.h"
#include "support/LogRows.h"
#include "support/ScopedAppBackGround.h"
#include "tasks/AppBackGround.h"
#include "tasks/TaskMng.h"

namespace {

const QString kListTestSender = QStringLiteral("TavraFolderListBox");

class ListPaneProbe : public TavraFolderListbox {
public:
    using TavraFolderListbox::Icons;
    using TavraFolderListbox::IsChanged;
};

class FolderListFixture : public ::testing::Test {
protected:
    void SetUp() override {
        box.MakeTheme(QStringLiteral("shipped"), QStringLiteral("L"),
                      {QStringLiteral("app.folderView.preview.list.*fillColor=[&cEEF2F7]"),
                       QStringLiteral("app.folderView.preview.list.*textSize=[11]"),
                       QStringLiteral("app.folderView.preview.list.*textFont=[System]"),
                       QStringLiteral("app.folderView.preview.list.*textColor=[&c101010]")});
        ASSERT_TRUE(box.Load(QStringLiteral("shipped"), QStringLiteral("L")));
    }

    // A folder of n plain (non-picture) files named "<stem>NN.txt".
    TavraFolderPtr MakeFolder(const QString& name, int n, const QString& stem = QStringLiteral("item")) const {
        box.MakeFolder(name);
        for (int i = 1; i <= n; ++i)
            box.MakeFile(name + QLatin1Char('/') + stem + QStringLiteral("%1.txt").arg(i, 2, 10, QLatin1Char('0')), "x");
        return TavraFolder::New(box.Item(name));
    }

    ThemeSandbox box;

private:
    const ScopedAppBackGround background;
};

TEST_F(FolderListFixture, RowsFollowTheFolderAndEveryRebuildIsLogged) {
    const TavraFolderPtr eight = MakeFolder(QStringLiteral("eight"), 8);
    const TavraFolderPtr five = MakeFolder(QStringLiteral("five"), 5);
    ListPaneProbe list;
    QSignalSpy folderChanged(&list, &TavraFolderListbox::FolderChanged);
    LogRows log;

    struct Step {
        const char* what;
        TavraFolderPtr folder;
        int rows;
        int updates;  // "Update List" rows logged by this SetFolder
    };
    const Step steps[] = {
        {"a new folder of 8", eight, 8, 2},
        {"the same folder again", eight, 8, 1},
        {"a new folder of 5", five, 5, 2},
        {"no folder", nullptr, 0, 2},
        {"no folder again", nullptr, 0, 1},
        {"the 5 again", five, 5, 2},
    };
    int raised = 0;
    for (const Step& step : steps) {
        log.Clear();
        list.SetFolder(step.folder);
        EXPECT_EQ(list.count(), step.rows) << step.what;
        EXPECT_EQ(list.Icons().size(), static_cast<size_t>(step.rows)) << step.what;
        EXPECT_EQ(log.Rows(kListTestSender), QStringList(step.updates, QStringLiteral("Update List")))
            << step.what;
        EXPECT_EQ(folderChanged.count(), ++raised) << step.what;
        EXPECT_EQ(list.GetFolder(), step.folder) << step.what;
    }
}

TEST_F(FolderListFixture, KeptRowsShowTheNewFolderItemsAfterAShrink) {
    const TavraFolderPtr eight = MakeFolder(QStringLiteral("eight"), 8, QStringLiteral("old"));
    const TavraFolderPtr five = MakeFolder(QStringLiteral("five"), 5, QStringLiteral("new"));
    ListPaneProbe list;
    list.resize(240, 300);
    list.SetFolder(eight);
    (void)list.grab();
    ASSERT_EQ(list.Icons().size(), 8u);
    EXPECT_EQ(list.Icons()[4].Item.lock(), eight->GetContentsAtNum(5));
    list.SetFolder(five);
    ASSERT_EQ(list.count(), 5);
    // Until painted a kept row still holds what it showed; painting brings it to the new item.
    EXPECT_EQ(list.Icons()[4].Item.lock(), eight->GetContentsAtNum(5));
    (void)list.grab();
    for (int r = 0; r < 5; ++r) EXPECT_EQ(list.Icons()[r].Item.lock(), five->GetContentsAtNum(r + 1)) << r;
}

TEST_F(FolderListFixture, FileAndAcceptFileRaiseFileChanged) {
    const TavraFolderPtr folder = MakeFolder(QStringLiteral("f"), 2);
    ListPaneProbe list;
    list.SetFolder(folder);
    QSignalSpy fileChanged(&list, &TavraFolderListbox::FileChanged);
    const TavraFilePtr first = folder->GetContentsAtNum(1);
    list.SetFile(first);
    list.SetFile(first);
    EXPECT_EQ(list.GetTarget(), first);
    EXPECT_EQ(fileChanged.count(), 2);
    EXPECT_EQ(list.currentRow(), -1);  // the window selects; the list does not
    EXPECT_TRUE(list.AcceptFile(folder->GetContentsAtNum(2)));
    EXPECT_EQ(list.GetTarget(), nullptr);
    EXPECT_EQ(fileChanged.count(), 3);
    EXPECT_EQ(list.ViewObject(), &list);
}

TEST_F(FolderListFixture, UpdateFolderRebuildsOnlyWhenTheFolderTimeMoved) {
    const TavraFolderPtr folder = MakeFolder(QStringLiteral("f"), 3);
    ListPaneProbe list;
    list.SetFolder(folder);
    LogRows log;
    list.UpdateFolder();
    EXPECT_FALSE(list.IsChanged());
    EXPECT_TRUE(log.Rows(kListTestSender).isEmpty());

    box.MakeFile(QStringLiteral("f/item04.txt"), "x");
    box.SetModifiedNs(QStringLiteral("f"), 4'000'000'000'000'000'000LL);
    folder->Update();
    ASSERT_TRUE(list.IsChanged());
    list.UpdateFolder();
    EXPECT_EQ(log.Rows(kListTestSender), QStringList{QStringLiteral("Update List")});
    EXPECT_EQ(list.count(), folder->Count());
    list.UpdateFolder();
    EXPECT_EQ(log.Rows(kListTestSender).size(), 1);
}

// Row height textSize + 12, the icon at (1, 1) of height - 2, names from x = 2 * height + 1.
TEST_F(FolderListFixture, GeometryFollowsTheStyleTextSize) {
    const TavraFolderPtr folder = MakeFolder(QStringLiteral("f"), 3, QStringLiteral("WWWWWWWW"));
    ListPaneProbe list;
    list.resize(260, 200);
    list.SetFolder(folder);
    ASSERT_EQ(list.TextSize(), 11);
    EXPECT_EQ(list.RowHeight(), 23);
    const QImage shot = list.grab().toImage();
    for (int r = 0; r < 3; ++r) {
        const QRect cell = list.visualItemRect(list.item(r));
        EXPECT_EQ(cell.top(), 23 * r) << r;
        EXPECT_EQ(cell.height(), 23) << r;
        ASSERT_FALSE(list.Icons()[r].Icon.isNull()) << r;
        EXPECT_EQ(list.Icons()[r].Icon.size(), QSize(21, 21)) << r;
    }
    // The names are drawn in textColor, all of them right of x = 47, the first glyph close to it.
    int leftmost = shot.width();
    // (the icons lie left of x = 22.)
    for (int y = 0; y < 69; ++y)
        for (int x = 22; x < shot.width(); ++x)
            if (qGray(shot.pixel(x, y)) < 90) leftmost = std::min(leftmost, x);
    EXPECT_GE(leftmost, 47);
    EXPECT_LE(leftmost, 50);
}

TEST_F(FolderListFixture, OnlyTheSelectedRowGetsTheHighlightBar) {
    const TavraFolderPtr folder = MakeFolder(QStringLiteral("f"), 3);
    ListPaneProbe list;
    list.resize(260, 200);
    list.SetFolder(folder);
    const QRgb highlight = list.palette().color(QPalette::Active, QPalette::Highlight).rgb() & 0xFFFFFFu;
    auto barPixels = [&](const QImage& shot, int row) {
        int n = 0;
        for (int y = 23 * row; y < 23 * row + 23; ++y)
            for (int x = 0; x < shot.width(); ++x) n += (shot.pixel(x, y) & 0xFFFFFFu) == highlight;
        return n;
    };
    const QImage none = list.grab().toImage();
    for (int r = 0; r < 3; ++r) EXPECT_EQ(barPixels(none, r), 0) << r;
    list.setCurrentRow(1);
    const QImage one = list.grab().toImage();
    EXPECT_EQ(barPixels(one, 0), 0);
    EXPECT_GT(barPixels(one, 1), 500);
    EXPECT_EQ(barPixels(one, 2), 0);
    // The bar starts right of the icon column: left h + 4, ends with half circles.
    EXPECT_NE(one.pixel(26, 23 + 11) & 0xFFFFFFu, highlight);
    EXPECT_EQ(one.pixel(40, 23 + 11) & 0xFFFFFFu, highlight);
    EXPECT_NE(one.pixel(28, 23 + 2) & 0xFFFFFFu, highlight);
}

// Rows get their item's name as they are painted, so that typing a name finds its row; writing it
// asks for no further paint. The list's Open comes once, at its first show.
TEST_F(FolderListFixture, PaintedRowsCarryTheNamesAndOpenComesOnceAtTheFirstShow) {
    const TavraFolderPtr eight = MakeFolder(QStringLiteral("eight"), 8);
    const TavraFolderPtr five = MakeFolder(QStringLiteral("five"), 5, QStringLiteral("other"));
    ListPaneProbe list;
    QSignalSpy opened(&list, &TavraFolderListbox::Open);
    list.resize(260, 300);
    list.SetFolder(eight);
    EXPECT_EQ(opened.count(), 0);
    EXPECT_TRUE(list.item(0)->text().isEmpty());
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    EXPECT_EQ(opened.count(), 1);

    // A change notice from the model would make the view paint the rows again.
    QSignalSpy notices(list.model(), &QAbstractItemModel::dataChanged);
    for (const TavraFolderPtr& folder : {eight, five}) {
        SCOPED_TRACE(folder->DisplayName().toStdString());
        list.SetFolder(folder);
        // The view lays its rows out again from its own queue before it paints them.
        QCoreApplication::processEvents();
        (void)list.grab();
        ASSERT_EQ(list.count(), folder->Count());
        for (int r = 0; r < list.count(); ++r)
            EXPECT_EQ(list.item(r)->text(), folder->GetContentsAtNum(r + 1)->DisplayName()) << r;
    }
    EXPECT_EQ(notices.count(), 0);
    list.keyboardSearch(QStringLiteral("other03"));
    EXPECT_EQ(list.currentRow(), 2);
    list.hide();
    list.show();
    EXPECT_EQ(opened.count(), 1);
}

}  // namespace
