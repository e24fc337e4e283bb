// The tool bar view: painting through the store, press and release, script items and drops.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

#include "foundation/ModMessage.h"
#include "framework/Hook.h"
#include "model/TavraFile.h"
#include "style/TavraStyle.h"
#include "style/ToolBarView.h"
#include "support/MessageRecorder.h"
#include "ToolBarFixture.h"

namespace {

// The folder window's strip: 573 x 58, the items between 257 and 165 pixels of margin.
class ToolBarViewTest : public ::testing::Test, public ToolBarSandbox {
protected:
    // The right limit that the expected sums use comes from these numbers: 573 - 165 = 408. An
    // item at Left L starts at x 257 + L, so the third 60-wide item spans 385 to 445 and crosses
    // that limit.
    void SetUp() override {
        m_view.resize(573, 58);
        m_view.MarginLeft = 257;
        m_view.MarginRight = 165;
    }
    // A store with one 60-wide item per target (Left 0, 64, 128...), shown by the view.
    std::shared_ptr<ToolBarDB> Attach(const std::vector<FolderItem>& targets) {
        // The widths are set before the view takes the store and redraws, so by the return the
        // layout has placed the items 64 apart: 60 of width and a gap of 4. Tests may then press
        // at XOf(0) or XOf(64) without drawing again.
        auto store = NewStore();
        for (const FolderItem& target : targets) store->CreateItem(target);
        for (const ToolBarItemPtr& item : store->Items()) item->Width = 60;
        m_view.SetTargetDB(store);
        m_view.Redraw();
        return store;
    }
    void Show() {
        // The ASSERT below leaves only this helper when it fails; the calling test goes on.
        // Showing the view also raises its Open signal, so a test that listens for it must connect
        // before calling this.
        m_view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_view));
    }
    // x of a point inside the item at that Left.
    int32_t XOf(int32_t left) const { return m_view.MarginLeft + left + 30; }
    static Color SelectColor() {
        // Read from the style package the stores are made with, so the expected colour follows the
        // applied theme instead of being fixed here.
        return TavraStyle::StyleForPackage(QString::fromLatin1(ToolBarStore::kStylePackage))->PropColor(QStringLiteral("selectColor"));
    }

    // A member of the derived class, so it is destroyed before the sandbox base with its theme and
    // folder.
    ToolBarView m_view;
};

// The two ways of drawing use different limits. Update draws an item only when its right edge lies
// before 408, while UpdatePlot asks only that its left edge does, so the third item tells them
// apart.
TEST_F(ToolBarViewTest, BarDrawsTheItemsThatFitBeforeTheRightMarginAndPlotDrawsByLeftEdge) {
    auto store = Attach({Target(QStringLiteral("A")), Target(QStringLiteral("B")), Target(QStringLiteral("C"))});
    ASSERT_EQ(store->ViewCount(), 1);
    // Selecting all three gives each drawn item the select colour, which the pixel checks look
    // for; unselected items would look the same as left out ones.
    for (const ToolBarItemPtr& item : store->Items()) item->IsSelected = true;
    store->Update(&m_view);
    ASSERT_TRUE(m_view.BackImg());
    // The third item has its place in the layout even though the bar leaves it out, so the missing
    // mark below is due to the margin and not to a wrong position.
    ASSERT_EQ(store->Items()[2]->Left, 128);
    const QImage bar = m_view.BackImg()->Image();
    ASSERT_EQ(bar.size(), QSize(573, 58));
    // The mark's left strip (x + 12) tells whether an item was drawn.
    EXPECT_TRUE(ToolBarSameColour(ToolBarPixel(bar, 257 + 0 + 12, 20), SelectColor()));
    EXPECT_TRUE(ToolBarSameColour(ToolBarPixel(bar, 257 + 64 + 12, 20), SelectColor())) << "321 + 60 = 381 < 408";
    EXPECT_FALSE(ToolBarSameColour(ToolBarPixel(bar, 257 + 128 + 12, 20), SelectColor())) << "385 + 60 = 445, left out";

    const PicturePtr plot = Picture::New(573, 58);
    store->UpdatePlot(plot->Graphics(), 257, 165);
    EXPECT_TRUE(ToolBarSameColour(ToolBarPixel(plot->Image(), 257 + 128 + 12, 20), SelectColor())) << "385 < 408";

    // UpdateAll lays out but draws nothing; a store without views does nothing at all.
    m_view.SetImg(nullptr);
    // The picture was taken away just before, so a drawing made by this call would show up as a
    // new BackImg.
    store->UpdateAll();
    EXPECT_FALSE(m_view.BackImg());
    ToolBarView lonely;
    // This second store reads the same "bar" folder, where the first one has already made its
    // items, so Items()[0] exists.
    auto unseen = NewStore();
    unseen->ShouldOrderAuto = true;
    // A left edge no layout would give the first item: if Update arranged the items without a
    // view, 999 would be replaced.
    unseen->Items()[0]->Left = 999;
    unseen->Update(&lonely);
    EXPECT_FALSE(lonely.BackImg());
    EXPECT_EQ(unseen->Items()[0]->Left, 999);
}

TEST_F(ToolBarViewTest, ScreenshotOfTheStripWithOneItemHighlighted) {
    auto store = Attach({Target(QStringLiteral("Desktop")), Target(QStringLiteral("ピクチャ")), Target(QStringLiteral("Music"))});
    for (const ToolBarItemPtr& item : store->Items()) item->Width = 60;
    // Without a right margin the limit moves from 408 to 573, so the third item (385 to 445) fits
    // into the picture too.
    m_view.MarginRight = 0;
    store->SelectItem(store->Items()[1].get());
    m_view.Redraw();
    Show();
    const QImage shot = m_view.grab().toImage();
    ASSERT_EQ(shot.size(), QSize(573, 58));
    QDir().mkpath(QStringLiteral(TAVRA_SCREENS_DIR));
    EXPECT_TRUE(shot.save(QStringLiteral(TAVRA_SCREENS_DIR "/toolbar_strip.png")));
    EXPECT_TRUE(ToolBarSameColour(ToolBarPixel(shot, 257 + 64 + 12, 20), SelectColor()));
    EXPECT_FALSE(ToolBarSameColour(ToolBarPixel(shot, 257 + 0 + 12, 20), SelectColor()));
}

TEST_F(ToolBarViewTest, DirectModePlotsFromTheLeftEdgeWithoutMargins) {
    auto store = Attach({Target(QStringLiteral("A"))});
    m_view.PlotDirect = true;
    store->SelectItem(store->Items()[0].get());
    int painted = 0;
    QObject::connect(&m_view, &ToolBarView::Paint, [&painted](Graphics&) { ++painted; });
    const QImage shot = m_view.grab().toImage();
    // In direct mode the first item starts at x 0, so its mark is at 12; the same mark at 257 + 12
    // would mean that the left margin was still added.
    EXPECT_TRUE(ToolBarSameColour(ToolBarPixel(shot, 12, 20), SelectColor()));
    EXPECT_FALSE(ToolBarSameColour(ToolBarPixel(shot, 257 + 12, 20), SelectColor()));
    EXPECT_GE(painted, 1);
}

TEST_F(ToolBarViewTest, PressOnTheEmptyBarClearsTheHighlightAndClicksNothing) {
    auto store = Attach({Target(QStringLiteral("A")), Target(QStringLiteral("B"))});
    Show();
    QSignalSpy selected(&m_view, &ToolBarView::ItemSelected);
    store->SelectItem(store->Items()[0].get());
    // One x for each kind of miss: 5 is in the left margin, 257 is the very edge of the first
    // item, 319 lies in the gap between 317 and 321, and 500 is past the last item.
    for (const int x : {5, 257, 257 + 62, 500}) {
        // The press clears the highlight, so each round has to set it again for the check to mean
        // anything.
        store->SelectItem(store->Items()[0].get());
        EXPECT_FALSE(m_view.MouseDown(x, 20)) << x;
        EXPECT_FALSE(store->Items()[0]->IsSelected) << x;
        EXPECT_FALSE(m_view.FocusedItem()) << x;
        // The release completes the gesture, so that a wrongly reported click would be counted by
        // the spy.
        QTest::mouseRelease(&m_view, Qt::LeftButton, Qt::NoModifier, QPoint(x, 20));
    }
    EXPECT_EQ(selected.count(), 0);
}

TEST_F(ToolBarViewTest, PressAndReleaseOverTheSameItemIsAClickEvenAfterTwoPixels) {
    const FolderItem a = Target(QStringLiteral("A"));
    auto store = Attach({a, Target(QStringLiteral("B"))});
    Show();
    QSignalSpy selected(&m_view, &ToolBarView::ItemSelected);
    QTest::mousePress(&m_view, Qt::LeftButton, Qt::NoModifier, QPoint(XOf(0), 20));
    EXPECT_TRUE(store->Items()[0]->IsSelected) << "the press highlights";
    EXPECT_EQ(m_view.FocusedItem(), store->Items()[0]);
    ASSERT_TRUE(m_view.DragChecker);
    EXPECT_EQ(m_view.DragChecker->X(), XOf(0));
    // A move of two pixels across and one down must not turn the press into a drag, or the release
    // would no longer count as a click.
    QTest::mouseMove(&m_view, QPoint(XOf(0) + 2, 21));
    QTest::mouseRelease(&m_view, Qt::LeftButton, Qt::NoModifier, QPoint(XOf(0) + 2, 21));
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(selected.at(0).at(0).value<TavraFilePtr>()->GetFolderItem(), a);
    EXPECT_FALSE(store->Items()[0]->IsSelected);
    EXPECT_FALSE(m_view.FocusedItem());
    EXPECT_TRUE(m_view.DragChecker) << "the last press is kept";

    // Press on A, release on B: nothing.
    QTest::mousePress(&m_view, Qt::LeftButton, Qt::NoModifier, QPoint(XOf(0), 20));
    // XOf(64) is 257 + 64 + 30 = 351, inside the second item (321 to 381).
    QTest::mouseRelease(&m_view, Qt::LeftButton, Qt::NoModifier, QPoint(XOf(64), 20));
    EXPECT_EQ(selected.count(), 1);
    EXPECT_FALSE(store->Items()[0]->IsSelected);
    EXPECT_FALSE(store->Items()[1]->IsSelected);

    // With a left margin of 10, x 15 hits the first item.
    m_view.MarginLeft = 10;
    // The margin is changed without a redraw, so the hit test has to read it at the press: 15 - 10
    // = 5 lies inside the first item.
    EXPECT_TRUE(m_view.MouseDown(15, 20));
    m_view.MouseUp(15, 20);
    EXPECT_EQ(selected.count(), 2);
}

TEST_F(ToolBarViewTest, AnItemWhoseTargetIsFoundNeitherByRecordNorByPathSaysSoOnAClick) {
    Sandbox elsewhere;
    const FolderItem script = TargetFile(QStringLiteral("情報.ppref"), "!Format=[PlanePrefs]\n");
    {
        // The scope drops this store before the file is moved, so the item is later known only
        // from its alias in the folder.
        auto made = NewStore();
        made->CreateItem(script);
    }
    // Moved where the record's search does not reach.
    ASSERT_TRUE(QDir().rename(script.AbsolutePath(), elsewhere.Path(QStringLiteral("情報.ppref"))));
    auto store = std::make_shared<ToolBarDB>(BarFolder(), QString::fromLatin1(ToolBarStore::kStylePackage));
    ASSERT_EQ(store->Count(), 1);
    store->Items()[0]->Width = 60;
    m_view.SetTargetDB(store);
    m_view.Redraw();
    MessageRecorder boxes;
    QSignalSpy selected(&m_view, &ToolBarView::ItemSelected);
    QSignalSpy scripts(&m_view, &ToolBarView::ScriptSelected);
    // The press still hits the item; a missing target does not make its place on the bar empty.
    EXPECT_TRUE(m_view.MouseDown(XOf(0), 20));
    m_view.MouseUp(XOf(0), 20);
    EXPECT_EQ(scripts.count() + selected.count(), 0);
    ASSERT_EQ(boxes.Requests().size(), 1u);
    EXPECT_EQ(boxes.CountHolding(QStringLiteral("ツールバーの項目「情報.ppref」の元の項目が見つかりません")), 1)
        << boxes.Requests()[0].message.toStdString();
}

TEST_F(ToolBarViewTest, PprefTargetsAreReportedAsScriptsWhateverTheirCaseOthersAsItems) {
    // Upper case must still count as a script, while the second name holds ".ppref" but does not
    // end with it and must count as an ordinary item.
    const FolderItem script = TargetFile(QStringLiteral("X.PPREF"), "!Format=[PlanePrefs]\n!DocumentName=[Class:ToolBarScript]\n");
    const FolderItem text = TargetFile(QStringLiteral("x.ppref.txt"), "text");
    auto store = Attach({script, text});
    QStringList messages;
    // The hook writes to messages by reference, so the list is declared first and outlives it.
    ScopedHook<&ModMessage::SetResponder> scoped([&messages](const MessageRequest& request) {
        messages << request.message;
        return QStringLiteral("OK");
    });
    QSignalSpy selected(&m_view, &ToolBarView::ItemSelected);
    QSignalSpy scripts(&m_view, &ToolBarView::ScriptSelected);
    EXPECT_TRUE(m_view.MouseDown(XOf(0), 20));
    m_view.MouseUp(XOf(0), 20);
    ASSERT_EQ(scripts.count(), 1);
    EXPECT_EQ(scripts.at(0).at(0).value<FolderItem>(), script);
    EXPECT_EQ(selected.count(), 0);
    EXPECT_TRUE(messages.isEmpty()) << "the window runs the script, not the bar";

    EXPECT_TRUE(m_view.MouseDown(XOf(64), 20));
    m_view.MouseUp(XOf(64), 20);
    EXPECT_EQ(scripts.count(), 1);
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(selected.at(0).at(0).value<TavraFilePtr>()->GetFolderItem(), text);
}

TEST_F(ToolBarViewTest, DroppedLocalFilesBecomeItemsInStoreOrderAndOtherAddressesAreSkipped) {
    auto store = Attach({Target(QStringLiteral("A"))});
    bool opened = false;
    // Records the flag at the moment of the signal, not after it, and is connected before Show
    // because showing raises Open.
    QObject::connect(&m_view, &ToolBarView::Open, [&] { opened = m_view.EnableToAppend; });
    Show();
    EXPECT_TRUE(opened) << "the flags are on when Open is raised";
    const FolderItem p1 = TargetFile(QStringLiteral("p1.jpg"));
    const FolderItem p2 = Target(QStringLiteral("p2"));
    const FolderItem p3 = TargetFile(QStringLiteral("p3.png"));
    QMimeData mime;
    // Four addresses, of which the web one is no local file, so three items are expected.
    mime.setUrls({QUrl::fromLocalFile(p1.AbsolutePath()), QUrl(QStringLiteral("https://tavra.korvane.example/a.jpg")),
                  QUrl::fromLocalFile(p2.AbsolutePath()), QUrl::fromLocalFile(p3.AbsolutePath())});
    m_view.SetImg(nullptr);
    // Dropped at the left end: the position does not choose the place.
    QDragEnterEvent enter(QPoint(260, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&m_view, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(260, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&m_view, &drop);
    EXPECT_TRUE(drop.isAccepted());
    // The new items follow "A" in the order of the dropped list, and the alias files carry that
    // order as a three-digit prefix counted from 000.
    EXPECT_EQ(TargetNames(*store), QStringList({"A", "p1.jpg", "p2", "p3.png"}));
    EXPECT_EQ(BarNames(), QStringList({"000A.alias", "001p1.jpg.alias", "002p2.alias", "003p3.png.alias"}));
    // The picture was set to null before the drop, so one being here proves that the drop redrew
    // the bar.
    EXPECT_TRUE(m_view.BackImg()) << "the new items are shown";
}

TEST_F(ToolBarViewTest, ViewWithoutStoreOrWithDropsSwitchedOffIsInert) {
    ToolBarView bare;
    bare.resize(100, 58);
    // Without a store each call must return quietly: no hit, no items added, no picture drawn.
    EXPECT_FALSE(bare.MouseDown(10, 10));
    bare.MouseUp(10, 10);
    bare.Redraw();
    bare.Arrange();
    EXPECT_EQ(bare.DropFiles({TargetFile(QStringLiteral("f"))}), 0);
    EXPECT_FALSE(bare.BackImg());

    auto store = Attach({});
    // The handler runs during Show and switches off the flag that is on when Open is raised, which
    // is how a window refuses drops.
    QObject::connect(&m_view, &ToolBarView::Open, [this] { m_view.EnableToAppend = false; });
    Show();
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(TargetFile(QStringLiteral("g")).AbsolutePath())});
    QDragEnterEvent enter(QPoint(300, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&m_view, &enter);
    EXPECT_FALSE(enter.isAccepted());
    // Sent although the enter was refused, so the drop handler has to check the flag itself.
    QDropEvent drop(QPointF(300, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&m_view, &drop);
    EXPECT_EQ(store->Count(), 0);

    // Letting go of the store releases the view from it.
    m_view.SetTargetDB(nullptr);
    // Taking a null store must also remove the view from the old store's list, and a press
    // afterwards finds nothing to hit.
    EXPECT_EQ(store->ViewCount(), 0);
    EXPECT_FALSE(m_view.MouseDown(XOf(0), 20));
}

}  // namespace
