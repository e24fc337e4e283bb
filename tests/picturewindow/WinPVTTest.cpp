// The picture window: opening pictures into tabs, the view's state travelling with each tab, the
// slider, bars and label following the view, the overlay bars, keys, the stored window size, the
// close gate, the layout pass and the screenshots under build/screens/.
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMenuBar>
#include <QPointer>
#include <QSlider>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "PVTEditTestSteps.h"
#include "PVTTestFiles.h"
#include "controls/ImgViewerStatus.h"
#include "foundation/ModMessage.h"
#include "framework/Clock.h"
#include "framework/Hook.h"
#include "framework/InputState.h"
#include "model/ProjectPictures.h"
#include "controls/DefaultScrollBar.h"
#include "controls/KiriImgViewEdit.h"
#include "picturewindow/PVTPictureFixture.h"
#include "picturewindow/PVTDB.h"
#include "picturewindow/PVTItem.h"
#include "picturewindow/PVTPanel.h"
#include "picturewindow/PVTPanelTimers.h"
#include "picturewindow/PVTPref.h"
#include "picturewindow/PVTWindowFactory.h"
#include "WinPVTFixture.h"
#include "picturewindow/StackablePicture.h"
#include "picturewindow/WinPVT.h"
#include "support/Sandbox.h"
#include "tasks/CPicMng.h"
#include "tasks/TaskMng.h"
#include "support/QtWaits.h"

namespace {

using Coodinates::sRect;

class WinPVTTest : public WinPVTFixture {
protected:
    // A registered item of a new PNG file of that size, as the window's new last tab (the
    // picture is handed over, so nothing is decoded now; a later visit reads the file again).
    PVTItemPtr AddPicture(WinPVT& w, int width, int height, QColor colour = QColor(90, 140, 200)) {
        const FolderItem file = MakePictureFile(box, NextFileName(), width, height, colour);
        const PVTItemPtr item = PVTDB::NewPVTItem(file, MakePicture(width, height, colour));
        EXPECT_TRUE(item);
        w.Panel1()->AddItem(item);
        items.push_back(item);
        Settle();
        return item;
    }
    // The view state the view holds now.
    static ImgViewerStatus ViewState(WinPVT& w) { return *w.ImgView()->Status(); }
};

// ---------------------------------------------------------------------------------------------
// Opening.

TEST_F(WinPVTTest, ThreeOpenedPicturesGiveThreeTabsInOneWindowAndTheFirstVisitFits) {
    PVTPref::SetDefaultWindowWidth(700);
    PVTPref::SetDefaultWindowHeight(560);
    const FolderItem big = MakePictureFile(box, QStringLiteral("big.png"), 4000, 3000);
    const FolderItem mid = MakePictureFile(box, QStringLiteral("mid.png"), 640, 480);
    const FolderItem small = MakePictureFile(box, QStringLiteral("small.png"), 300, 200);
    for (const FolderItem& file : {big, mid, small}) PVTDB::PVTDB_OpenFWithDefaultPVTWin(file);
    ASSERT_EQ(PVTDB::PVTDB_CountPanel(), 1);
    PVTStrip* strip = PVTDB::PVTDB_GetPanelAtIndex(0);
    auto* w = dynamic_cast<WinPVT*>(strip->StripWindow());
    ASSERT_NE(w, nullptr);
    windows.push_back(w);
    for (int32_t i = 0; i < strip->Count(); ++i) items.push_back(strip->GetItemAtIndex(i));
    EXPECT_EQ(strip->Count(), 3);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->size(), QSize(700, 560));
    // Opening never rewrites the remembered size.
    EXPECT_EQ(PVTPref::DefaultWindowWidth(), 700);
    EXPECT_EQ(strip->SelectionIndex(), 2);
    EXPECT_EQ(w->WindowTitle(), QStringLiteral("small.png"));

    // The big one, on its first visit: fitted (never above 1), centred; the full picture's size.
    strip->SelectAtIndex(0);
    EXPECT_EQ(w->CrItem(), strip->GetItemAtIndex(0));
    // The wait is for the full picture, however long a sanitized build on a shared pair of cores
    // takes to decode 12 megapixels (38 s seen); the bound only keeps a lost decode from hanging.
    QTRY_VERIFY_WITH_TIMEOUT(w->ImgView()->Image() && !w->ImgView()->IsStandIn(), 120000);
    Settle();
    const QSize view = w->ImgView()->size();
    const double fit = std::min({1.0, view.width() / 4000.0, view.height() / 3000.0});
    EXPECT_NEAR(w->ImgView()->Scale(), fit, 1e-9);
    EXPECT_EQ(w->ImgView()->ScrollX(), 0);
    EXPECT_EQ(w->ImgView()->ScrollY(), 0);
    EXPECT_TRUE(w->WindowTitle().startsWith(QStringLiteral("big.png")));
    EXPECT_EQ(w->windowFilePath(), big.AbsolutePath());
    EXPECT_EQ(w->CrItem()->ItemInfo(), QStringLiteral("4000*3000px"));
    EXPECT_EQ(w->SlScale()->value(), int(fit * 100));

    // The small one fits at actual size.
    strip->SelectAtIndex(2);
    QTRY_VERIFY_WITH_TIMEOUT(w->ImgView()->Image() && !w->ImgView()->IsStandIn(), 120000);
    EXPECT_DOUBLE_EQ(w->ImgView()->Scale(), 1.0);
    Settle();
    EXPECT_EQ(w->STScale()->text(), QStringLiteral("表示サイズ：100%"));
}

TEST_F(WinPVTTest, AnEmptyWindowShowsNoImageAndClosesWithoutAQuestion) {
    WinPVT& w = NewWindow();
    const PVTItemPtr item = AddPicture(w, 40, 30);
    int asked = 0;
    ModMessage::SetResponder([&asked](const MessageRequest&) {
        ++asked;
        return QStringLiteral("キャンセル");
    });
    w.Panel1()->CloseAtIndex(0);
    Settle();
    EXPECT_EQ(w.WindowTitle(), QStringLiteral("(NoImage)"));
    EXPECT_EQ(w.CrItem(), nullptr);
    EXPECT_EQ(w.ImgView()->Image(), nullptr);
    EXPECT_TRUE(w.windowFilePath().isEmpty());
    QPointer<WinPVT> guard(&w);
    EXPECT_TRUE(w.CloseWindow());
    EXPECT_EQ(asked, 0);
    QTRY_VERIFY(guard.isNull());
    EXPECT_EQ(PVTDB::PVTDB_CountPanel(), 0);
}

// ---------------------------------------------------------------------------------------------
// The slider, the label and the bars follow the view.

TEST_F(WinPVTTest, TheSliderSetsTheScaleAndTheLabelReadsTheSlider) {
    WinPVT& w = NewWindow();
    AddPicture(w, 4000, 3000);
    for (const int position : {200, 10, 100}) {
        SCOPED_TRACE(position);
        w.SlScale()->setValue(position);
        Settle();
        EXPECT_DOUBLE_EQ(w.ImgView()->Scale(), position / 100.0);
        EXPECT_EQ(w.STScale()->text(), QStringLiteral("表示サイズ：%1%").arg(position));
        // The bars take the view's limits.
        EXPECT_EQ(w.SBX()->maximum(), w.ImgView()->ScrollXMaximum());
        EXPECT_EQ(w.SBX()->minimum(), w.ImgView()->ScrollXMinimum());
        EXPECT_EQ(w.SBY()->maximum(), w.ImgView()->ScrollYMaximum());
    }
    // A scale set elsewhere that is not whole: the slider shows its whole part and its change
    // does not come back into the view.
    w.ImgView()->SetScale(1.234);
    w.UpdateImgView(false);
    EXPECT_EQ(w.SlScale()->value(), 123);
    EXPECT_DOUBLE_EQ(w.ImgView()->Scale(), 1.234);
    EXPECT_EQ(w.STScale()->text(), QStringLiteral("表示サイズ：123%"));
    EXPECT_TRUE(w.SlScale()->isEnabled());
}

TEST_F(WinPVTTest, ScaleAndLabelBeforeAnyPictureAndForAFittingPicture) {
    WinPVT& w = NewWindow();
    // Nothing shown yet: the slider at 100, the bars' ranges empty.
    EXPECT_EQ(w.SlScale()->value(), 100);
    AddPicture(w, 100, 80);
    Settle();
    EXPECT_EQ(w.SBX()->minimum(), 0);
    EXPECT_EQ(w.SBX()->maximum(), 0);
    EXPECT_EQ(w.SBY()->maximum(), 0);
    // A bar that receives a value leaves the fitting picture's offsets at 0.
    w.SBY()->setValue(0);
    w.SBY_ValueChanged(w.SBY());
    EXPECT_EQ(w.ImgView()->ScrollY(), 0);
    EXPECT_EQ(w.CrItem()->ItemInfo(), QStringLiteral("100*80px"));
}

TEST_F(WinPVTTest, TheWheelMovesABarByTwentyViewPixelsAndTheViewFollows) {
    WinPVT& w = NewWindow();
    AddPicture(w, 2000, 1500);
    w.SlScale()->setValue(100);
    Settle();
    ASSERT_GT(w.SBY()->maximum(), 100);
    const int32_t y0 = w.ImgView()->ScrollY();
    const int32_t x0 = w.ImgView()->ScrollX();
    const QPointF at(100, 100);
    // One notch towards the user: one line down.
    QWheelEvent down(at, w.ImgView()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QApplication::sendEvent(w.ImgView(), &down);
    Settle();
    EXPECT_EQ(w.SBY()->value(), y0 + 20);
    EXPECT_EQ(w.ImgView()->ScrollY(), y0 + 20);
    EXPECT_EQ(w.ImgView()->ScrollX(), x0);
    // A horizontal notch to the right moves the horizontal bar.
    QWheelEvent right(at, w.ImgView()->mapToGlobal(at), QPoint(), QPoint(-120, 0), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(w.ImgView(), &right);
    Settle();
    EXPECT_EQ(std::abs(w.ImgView()->ScrollX() - x0), 20);
    EXPECT_EQ(w.SBX()->value(), w.ImgView()->ScrollX());
}

TEST_F(WinPVTTest, SpaceDragScrollsWithThePointerAndTheBarsFollow) {
    ScopedFakeInputState keys;
    WinPVT& w = NewWindow();
    AddPicture(w, 2000, 1500);
    w.SlScale()->setValue(100);
    Settle();
    KiriImgViewEdit* view = w.ImgView();
    const int32_t x0 = view->ScrollX();
    const int32_t y0 = view->ScrollY();
    keys.SetKeyDown(Qt::Key_Space, true);
    const QPoint from(300, 200);
    const QPoint to(240, 170);
    keys.SetPointerPosition(view->mapToGlobal(from));
    keys.SetMouseButtons(Qt::LeftButton);
    QTest::mousePress(view, Qt::LeftButton, {}, from);
    keys.SetPointerPosition(view->mapToGlobal(to));
    QTest::mouseMove(view, to);
    keys.SetMouseButtons(Qt::NoButton);
    QTest::mouseRelease(view, Qt::LeftButton, {}, to);
    Settle();
    // The picture follows the pointer: moving it 60 left and 30 up shows more of the lower right.
    EXPECT_EQ(view->ScrollX(), x0 + 60);
    EXPECT_EQ(view->ScrollY(), y0 + 30);
    EXPECT_EQ(w.SBX()->value(), view->ScrollX());
    EXPECT_EQ(w.SBY()->value(), view->ScrollY());
}

// ---------------------------------------------------------------------------------------------
// Tabs keep their own view state.

TEST_F(WinPVTTest, ArrowKeysCycleTheTabsAndBringBackEachTabsScaleScrollAndSelection) {
    WinPVT& w = NewWindow();
    std::vector<PVTItemPtr> tabs;
    for (int i = 0; i < 3; ++i) tabs.push_back(AddPicture(w, 1600 + 100 * i, 1200 + 50 * i));
    ASSERT_EQ(w.Panel1()->SelectionIndex(), 2);
    // Give each tab a state of its own.
    std::vector<ImgViewerStatus> states(3);
    for (int visit = 0; visit < 3; ++visit) {
        QTRY_VERIFY_WITH_TIMEOUT(w.ImgView()->Image() != nullptr, 20000);
        const int32_t index = w.Panel1()->SelectionIndex();
        w.SlScale()->setValue(50 + 25 * index);
        w.ImgView()->SetScrollX(10 + index);
        w.ImgView()->SetScrollY(-20 - index);
        w.ImgView()->SelectionRect = sRect{5 + index, 6, 70, 80 + index};
        Settle();
        states[index] = ViewState(w);
        QTest::keyClick(&w, Qt::Key_Right);
        Settle();
    }
    // Right from the last tab went round to the first.
    EXPECT_EQ(w.Panel1()->SelectionIndex(), 2);
    for (const int expected : {1, 0, 2, 1}) {
        QTest::keyClick(&w, Qt::Key_Left);
        QTRY_VERIFY_WITH_TIMEOUT(w.ImgView()->Image() && !w.ImgView()->IsStandIn(), 20000);
        Settle();
        SCOPED_TRACE(expected);
        ASSERT_EQ(w.Panel1()->SelectionIndex(), expected);
        EXPECT_EQ(w.CrItem(), tabs[expected]);
        EXPECT_EQ(ViewState(w), states[expected]);
        // The slider follows through the queued write-back.
        QTRY_COMPARE(w.SlScale()->value(), 50 + 25 * expected);
        EXPECT_EQ(w.SBX()->value(), states[expected].ScrollX);
    }
}

TEST_F(WinPVTTest, KeysWithOneTabAndAHiddenStripOnlyStopTheArrows) {
    PVTPref::SetShouldHidePanelWhenTabCountIs1(true);
    WinPVT& w = NewWindow();
    AddPicture(w, 40, 30);
    EXPECT_FALSE(w.TabbarVisible());
    EXPECT_FALSE(w.Panel1()->isVisible());
    EXPECT_TRUE(w.Event_KeyDown(QString(QChar(char16_t(28)))));
    EXPECT_TRUE(w.Event_KeyDown(QString(QChar(char16_t(29)))));
    // Other keys go on to the menus.
    EXPECT_FALSE(w.Event_KeyDown(QStringLiteral("a")));
    EXPECT_FALSE(w.Event_KeyDown(QString(QChar(char16_t(30)))));
    EXPECT_EQ(w.Panel1()->SelectionIndex(), 0);

    // A second tab shows the strip; the arrows switch and count as not handled.
    AddPicture(w, 50, 30);
    EXPECT_TRUE(w.TabbarVisible());
    EXPECT_FALSE(w.Event_KeyDown(QString(QChar(char16_t(29)))));
    EXPECT_EQ(w.Panel1()->SelectionIndex(), 0);
    EXPECT_FALSE(w.Event_KeyDown(QString(QChar(char16_t(28)))));
    EXPECT_EQ(w.Panel1()->SelectionIndex(), 1);
    // Closing the selected one back down to one hides the strip again.
    w.Panel1()->CloseAtIndex(1);
    Settle();
    EXPECT_FALSE(w.TabbarVisible());

    // So does closing the one not selected, before or after the selected one.
    for (const int closed : {0, 1}) {
        SCOPED_TRACE(closed);
        AddPicture(w, 60, 30);
        ASSERT_TRUE(w.TabbarVisible());
        w.Panel1()->SelectAtIndex(1 - closed);
        w.Panel1()->CloseAtIndex(closed);
        Settle();
        EXPECT_EQ(w.Panel1()->Count(), 1);
        EXPECT_FALSE(w.TabbarVisible());
        EXPECT_FALSE(w.Panel1()->isVisible());
    }
}

// ---------------------------------------------------------------------------------------------
// Overlay bars.

TEST_F(WinPVTTest, TheOverlayBarsShowOnlyNearTheEdgesAndOnlyForAnOverflowingPicture) {
    WinPVT& w = NewWindow();
    w.resize(626, 477);
    Settle();
    AddPicture(w, 2000, 1500);
    w.SlScale()->setValue(100);
    Settle();
    // Pointer positions are in the client area, under the window's menu bar.
    const int width = w.ClientSize().width();
    const int height = w.ClientSize().height();
    ASSERT_EQ(width, w.width());
    ASSERT_LT(height, w.height());
    struct Case {
        int x, y;
        bool shown;
    };
    for (const Case& c : {Case{width - 32, 200, false}, Case{width - 31, 200, true}, Case{100, 200, false},
                          Case{100, height - 31, true}, Case{100, height - 32, false}}) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        w.Event_MouseMove(c.x, c.y);
        EXPECT_EQ(w.SBX()->isVisibleTo(&w), c.shown);
        EXPECT_EQ(w.SBY()->isVisibleTo(&w), c.shown);
    }
    // A real pointer move over the view reaches the window.
    const QPoint nearRight = w.ImgView()->mapFrom(w.Surface(), QPoint(width - 10, 200));
    QTest::mouseMove(w.ImgView(), nearRight);
    EXPECT_TRUE(w.SBY()->isVisibleTo(&w));
    QTest::mouseMove(w.ImgView(), w.ImgView()->mapFrom(w.Surface(), QPoint(100, 200)));
    EXPECT_FALSE(w.SBY()->isVisibleTo(&w));

    // Deactivation and the pointer leaving hide them.
    w.Event_MouseMove(width - 5, 200);
    ASSERT_TRUE(w.SBX()->isVisibleTo(&w));
    w.Event_Deactivate();
    EXPECT_FALSE(w.SBX()->isVisibleTo(&w));
    EXPECT_FALSE(w.SBY()->isVisibleTo(&w));
    w.Event_MouseMove(width - 5, 200);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&w, &leave);
    EXPECT_FALSE(w.SBX()->isVisibleTo(&w));

    // A picture that fits never shows a bar.
    AddPicture(w, 60, 40);
    w.Event_MouseMove(width - 5, height - 5);
    EXPECT_FALSE(w.SBX()->isVisibleTo(&w));
    EXPECT_FALSE(w.SBY()->isVisibleTo(&w));
}

// ---------------------------------------------------------------------------------------------
// Edits put back on a worker.

TEST_F(WinPVTTest, AnEditPutBackOnAWorkerUpdatesTheViewOnTheMainThread) {
    WinPVT& w = NewWindow();
    const PVTItemPtr item = AddPicture(w, 300, 200);
    w.SlScale()->setValue(150);
    w.ImgView()->SelectionRect = sRect{1, 2, 30, 40};
    Settle();
    item->PostPicEditTask(std::make_shared<NewPictureStep>(item, QColor(10, 200, 10)));
    Drain(item);
    QTRY_COMPARE_WITH_TIMEOUT(w.ImgView()->Image() ? w.ImgView()->Image()->Width() : 0, 301, 10000);
    Settle();
    EXPECT_DOUBLE_EQ(w.ImgView()->Scale(), 1.5);
    EXPECT_EQ(w.ImgView()->SelectionRect, sRect{});
    EXPECT_EQ(item->ItemInfo(), QStringLiteral("301*200px"));
    EXPECT_EQ(w.WindowTitle(), QStringLiteral("p1.png*@301*200px"));

    // The strip's contents redrawn from a plain worker thread reach the view on the main thread.
    ASSERT_TRUE(item->PictureStack());
    item->PictureStack()->ChangePicture(MakePicture(280, 200, Qt::yellow));
    PVTStrip* strip = w.Panel1();
    std::thread worker([strip]() { strip->RedrawContents(); });
    worker.join();
    QTRY_COMPARE_WITH_TIMEOUT(w.ImgView()->Image()->Width(), 280, 10000);
    Settle();
    EXPECT_EQ(item->ItemInfo(), QStringLiteral("280*200px"));
}

// ---------------------------------------------------------------------------------------------
// Size and closing.

TEST_F(WinPVTTest, AResizeOfTheVisibleWindowBecomesTheNextWindowsSize) {
    WinPVT& w = NewWindow();
    AddPicture(w, 400, 300);
    w.resize(812, 633);
    QTRY_COMPARE(PVTPref::DefaultWindowWidth(), 812);
    EXPECT_EQ(PVTPref::DefaultWindowHeight(), 633);
    // The controls followed the edges of the client area under the menu bar.
    const int barHeight = w.WindowMenuBar()->height();
    ASSERT_GT(barHeight, 0);
    EXPECT_EQ(w.Surface()->geometry(), QRect(0, barHeight, 812, 633 - barHeight));
    EXPECT_EQ(w.ImgView()->width(), 812);
    EXPECT_EQ(w.Panel1()->width(), 812);
    EXPECT_EQ(w.SBY()->x() + w.SBY()->width(), 812);
    EXPECT_EQ(w.ImgView()->y() + w.ImgView()->height(), 633 - barHeight);
    WinPVT& next = NewWindow();
    EXPECT_EQ(next.size(), QSize(812, 633));
}

// A picture shown fitted fits again when the window is resized; one the user zoomed keeps its
// factor.
TEST_F(WinPVTTest, AFittedPictureFitsAgainWhenTheWindowIsResized) {
    WinPVT& w = NewWindow();
    w.resize(700, 560);
    AddPicture(w, 1600, 1200);
    KiriImgViewEdit* view = w.ImgView();
    view->SetScalAuto(1.0);
    w.UpdateImgView(false);
    auto fitted = [view] {
        return std::min({1.0, double(view->width()) / 1600.0, double(view->height()) / 1200.0});
    };
    ASSERT_DOUBLE_EQ(view->Scale(), fitted());
    const double before = view->Scale();

    w.resize(1000, 800);
    Settle();
    EXPECT_GT(view->Scale(), before) << "a larger window shows the picture larger";
    EXPECT_DOUBLE_EQ(view->Scale(), fitted());
    EXPECT_EQ(w.SlScale()->value(), int(view->Scale() * 100.0)) << "the slider follows";
    w.resize(500, 400);
    Settle();
    EXPECT_DOUBLE_EQ(view->Scale(), fitted());

    // Zoomed by the user: no longer fitted, and a resize leaves the factor alone.
    view->SetScale(0.5);
    w.resize(900, 700);
    Settle();
    EXPECT_DOUBLE_EQ(view->Scale(), 0.5);
}

TEST_F(WinPVTTest, TheStoredSizeIsTheWholeWindowsAndOpensTheSameWindowWithoutDrift) {
    PVTPref::SetDefaultWindowWidth(640);
    PVTPref::SetDefaultWindowHeight(480);
    WinPVT& first = NewWindow();
    ASSERT_TRUE(first.isVisible());
    Settle();
    EXPECT_EQ(first.size(), QSize(640, 480));
    const int barHeight = first.WindowMenuBar()->height();
    ASSERT_GT(barHeight, 0);
    // The window's layout and the window's own placing agree: bar on top, client area under it.
    EXPECT_EQ(first.WindowMenuBar()->geometry(), QRect(0, 0, 640, barHeight));
    EXPECT_EQ(first.Surface()->geometry(), QRect(0, barHeight, 640, 480 - barHeight));
    EXPECT_EQ(first.ClientSize(), QSize(640, 480 - barHeight));

    // Ends of resizes without a change store the size the window was opened with, each time.
    for (int i = 0; i < 3; ++i) {
        first.Event_Resized();
        EXPECT_EQ(PVTPref::DefaultWindowWidth(), 640);
        EXPECT_EQ(PVTPref::DefaultWindowHeight(), 480);
    }
    // Windows opened one after another from the stored size, each storing its size again, keep it.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        WinPVT& next = NewWindow();
        Settle();
        next.Event_Resized();
        EXPECT_EQ(next.size(), QSize(640, 480));
        EXPECT_EQ(next.ClientSize(), first.ClientSize());
        EXPECT_EQ(next.ImgView()->y() + next.ImgView()->height(), first.ImgView()->y() + first.ImgView()->height());
    }
    EXPECT_EQ(PVTPref::DefaultWindowWidth(), 640);
    EXPECT_EQ(PVTPref::DefaultWindowHeight(), 480);

    // A window not shown yet already has the client area it will have when shown.
    auto* hidden = new WinPVT();
    windows.push_back(hidden);
    hidden->Build();
    hidden->resize(640, 480);
    hidden->SetToolbarVisible(first.ToolbarVisible());
    hidden->SetTabbarVisible(first.TabbarVisible());
    hidden->UpdateStatus();
    ASSERT_FALSE(hidden->isVisible());
    EXPECT_EQ(hidden->ClientSize(), first.ClientSize());
    EXPECT_EQ(hidden->ImgView()->geometry(), first.ImgView()->geometry());

    // A taller menu bar shrinks the client area; the controls follow and the window keeps its
    // size, which stays what is stored.
    first.WindowMenuBar()->setMinimumHeight(barHeight + 10);
    QTRY_COMPARE(first.Surface()->y(), barHeight + 10);
    EXPECT_EQ(first.ClientSize(), QSize(640, 480 - barHeight - 10));
    EXPECT_EQ(first.ImgView()->y() + first.ImgView()->height(), 480 - barHeight - 10);
    EXPECT_EQ(first.SBY()->mapTo(first.Surface(), QPoint(0, first.SBY()->height())).y(),
              480 - barHeight - 10 - 16 + 1);
    first.Event_Resized();
    EXPECT_EQ(first.size(), QSize(640, 480));
    EXPECT_EQ(PVTPref::DefaultWindowHeight(), 480);
}

// While a tab is dragged out of a window, the window keeps that picture's name as its title
// (never "(NoImage)"); once it landed elsewhere, the tab that took its place shows and names the
// window.
TEST_F(WinPVTTest, ATabDraggedOutLeavesItsNameAsTheTitleUntilItLands) {
    ScopedHook<&PVTItem::SetIconWindowHook> scoped([](const PVTItemPtr&, int32_t, int32_t) {});
    WinPVT& source = NewWindow();
    const PVTItemPtr first = AddPicture(source, 40, 30);
    const PVTItemPtr second = AddPicture(source, 50, 30);
    const PVTItemPtr third = AddPicture(source, 60, 30);
    source.Panel1()->SelectAtIndex(1);
    // The tabs' slides run to their ends on a fake clock.
    ScopedFakeClock clock;
    source.Panel1()->TabAnimator()->Event_Action();
    clock.Advance(1'000'000);
    source.Panel1()->TabAnimator()->Event_Action();
    Settle();
    ASSERT_TRUE(source.WindowTitle().startsWith(second->Name())) << source.WindowTitle().toStdString();

    source.Panel1()->SetIconDragWin(second->Left + 20, 10);
    ASSERT_EQ(source.Panel1()->DraggableIconIndex(), 1);
    source.Panel1()->ItemDraggingStarted();
    Settle();
    EXPECT_EQ(source.Panel1()->TabTakenOut(), second);
    EXPECT_TRUE(source.WindowTitle().startsWith(second->Name())) << source.WindowTitle().toStdString();
    EXPECT_NE(source.WindowTitle(), QStringLiteral("(NoImage)"));

    WinPVT& target = NewWindow();
    AddPicture(target, 30, 30);
    target.Panel1()->ItemDraggingDrop(second);
    source.Panel1()->ItemDraggingEnd();
    Settle();
    EXPECT_EQ(source.Panel1()->TabTakenOut(), nullptr);
    ASSERT_EQ(source.Panel1()->Count(), 2);
    EXPECT_EQ(source.Panel1()->SelectedItem(), third) << "the tab that took its place";
    EXPECT_TRUE(source.WindowTitle().startsWith(third->Name())) << source.WindowTitle().toStdString();
    ASSERT_TRUE(source.ImgView()->Image());
    EXPECT_EQ(source.ImgView()->Image()->Width(), 60);
    EXPECT_TRUE(target.WindowTitle().startsWith(second->Name())) << target.WindowTitle().toStdString();
    (void)first;
    // The pictures' background work reads the clock: it ends before the fake clock goes.
    for (const PVTItemPtr& item : items) Drain(item);
}

TEST_F(WinPVTTest, AnEditedTabWhoseSaveQuestionIsCancelledKeepsTheWindow) {
    WinPVT& w = NewWindow();
    AddPicture(w, 40, 30);
    const PVTItemPtr edited = AddPicture(w, 50, 30);
    edited->SetIsEditted(true);
    std::vector<MessageRequest> asked;
    ModMessage::SetResponder([&asked](const MessageRequest& r) {
        asked.push_back(r);
        return r.action == QStringLiteral("閉じる") ? QStringLiteral("閉じる") : QStringLiteral("キャンセル");
    });
    QPointer<WinPVT> guard(&w);
    EXPECT_FALSE(w.CloseWindow());
    Settle();
    ASSERT_FALSE(guard.isNull());
    EXPECT_TRUE(w.isVisible());
    // The unedited first tab closed; the edited one stayed.
    EXPECT_EQ(w.Panel1()->Count(), 1);
    EXPECT_EQ(w.Panel1()->GetItemAtIndex(0), edited);
    ASSERT_EQ(asked.size(), 2u);
    // The question names the picture, without the edited mark.
    EXPECT_EQ(asked[1].message, QStringLiteral("画像「") + edited->DisplayName() + QStringLiteral("」は編集されています。変更を保存しますか？"));
    EXPECT_FALSE(asked[1].message.contains(QLatin1Char('*')));
    EXPECT_TRUE(asked[1].buttons.contains(QStringLiteral("キャンセル")));
    // At quit the registry judges the window by whether it closed.
    EXPECT_TRUE(PVTDB::CancelClosePVTDB());
    EXPECT_FALSE(guard.isNull());

    ModMessage::SetResponder([](const MessageRequest&) { return QStringLiteral("保存しない"); });
    EXPECT_TRUE(w.CloseWindow());
    QTRY_VERIFY(guard.isNull());
    EXPECT_EQ(PVTDB::Count(), 0);
}

TEST_F(WinPVTTest, CloseAllTabsAsksOnceWithTheTabCountAndWhetherAnyIsEdited) {
    struct Case {
        const char* name;
        int tabs;
        int editedIndex;  // -1: none
        const char* answer;
        bool asked;
        const char* explanation;
        bool closed;
    };
    const Case cases[] = {
        {"two unedited, cancelled", 2, -1, "キャンセル", true, "編集中の画像はありません", false},
        {"three, the last edited, cancelled", 3, 2, "キャンセル", true, "編集中の画像は保存するかどうか選択できます。",
         false},
        {"two unedited, closed", 2, -1, "閉じる", true, "編集中の画像はありません", true},
        {"one unedited", 1, -1, "キャンセル", false, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WinPVT& w = NewWindow();
        for (int i = 0; i < c.tabs; ++i) {
            const PVTItemPtr item = AddPicture(w, 30 + i, 20);
            if (i == c.editedIndex) item->SetIsEditted(true);
        }
        std::vector<MessageRequest> asked;
        ModMessage::SetResponder([&asked, &c](const MessageRequest& r) {
            asked.push_back(r);
            return QString::fromUtf8(c.answer);
        });
        EXPECT_EQ(w.CloseAllTabs(), c.closed);
        ModMessage::SetResponder({});
        if (c.asked) {
            ASSERT_FALSE(asked.empty());
            EXPECT_EQ(asked[0].message, QStringLiteral("このウインドウでは現在%1枚の画像を開いています。"
                                                       "これらを全て閉じてよろしいですか？")
                                            .arg(c.tabs));
            EXPECT_EQ(asked[0].explanation, QString::fromUtf8(c.explanation));
            EXPECT_EQ(asked[0].action, QStringLiteral("閉じる"));
            EXPECT_EQ(asked[0].cancel, QStringLiteral("キャンセル"));
            EXPECT_EQ(asked[0].icon, 2);
        } else {
            EXPECT_TRUE(asked.empty());
        }
        EXPECT_EQ(w.Panel1()->Count(), c.closed ? 0 : c.tabs);
        ModMessage::SetResponder([](const MessageRequest&) { return QStringLiteral("保存しない"); });
        w.Panel1()->Event_Close();
        ModMessage::SetResponder({});
        delete &w;
    }
}

// ---------------------------------------------------------------------------------------------
// The layout pass.

TEST_F(WinPVTTest, UpdateStatusPlacesToolBarStripViewAndVerticalBar) {
    struct Case {
        bool toolbar;
        bool strip;
        int tabSize;
        int stripTop;
        int stripHeight;
        int viewTop;
    };
    const Case cases[] = {
        {true, true, 0, 56, 36, 92},   {true, true, 1, 56, 20, 76},   {true, false, 0, 56, 0, 56},
        {false, true, 0, -1, 36, 35},  {false, true, 1, -1, 20, 19},  {false, false, 1, -1, 0, -1},
    };
    WinPVT& w = NewWindow();
    w.resize(626, 477);
    Settle();
    // The places are the client area's: the window less its menu bar.
    const int client = w.ClientSize().height();
    ASSERT_EQ(client, 477 - w.WindowMenuBar()->height());
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.toolbar << c.strip << c.tabSize);
        PVTPref::SetTabSize(c.tabSize);
        w.SetToolbarVisible(c.toolbar);
        if (c.strip)
            w.ShowTab();
        else
            w.HideTab();
        EXPECT_EQ(w.MToolbar()->isVisibleTo(&w), c.toolbar);
        EXPECT_EQ(w.Panel1()->isVisibleTo(&w), c.strip);
        EXPECT_EQ(w.Panel1()->y(), c.stripTop);
        EXPECT_EQ(w.Panel1()->height(), c.stripHeight);
        EXPECT_EQ(w.ImgView()->y(), c.viewTop);
        EXPECT_EQ(w.ImgView()->height(), client - c.viewTop);
        // The vertical bar starts at the view's top and is one pixel taller than the room above
        // the horizontal bar.
        EXPECT_EQ(w.SBY()->mapTo(w.Surface(), QPoint(0, 0)).y(), c.viewTop);
        EXPECT_EQ(w.SBY()->height(), client - 16 - c.viewTop + 1);
    }
}

TEST_F(WinPVTTest, SetControllRectShowsHidesAndPlacesByClientCoordinates) {
    WinPVT& w = NewWindow();
    QLabel* label = w.STScale();
    label->setVisible(false);
    EXPECT_FALSE(w.SetControllRect(label, sRect{0, 0, 0, 10}));
    EXPECT_TRUE(label->isHidden());
    // Its current bounds: only shown.
    const QPoint at = label->mapTo(w.Surface(), QPoint(0, 0));
    EXPECT_TRUE(w.SetControllRect(label, sRect{at.x(), at.y(), label->width(), label->height()}));
    EXPECT_FALSE(label->isHidden());
    EXPECT_FALSE(w.SetControllRect(label, sRect{at.x(), at.y(), label->width(), label->height()}));
    EXPECT_TRUE(w.SetControllRect(label, sRect{20, 30, 100, 20}));
    EXPECT_EQ(label->mapTo(w.Surface(), QPoint(0, 0)), QPoint(20, 30));
    EXPECT_EQ(label->size(), QSize(100, 20));
    EXPECT_TRUE(w.SetControllRect(label, sRect{20, 30, 100, -1}));
    EXPECT_TRUE(label->isHidden());
}

TEST_F(WinPVTTest, TheSelectionSizeQuestionAsksWithItsCaptionAndReadsTheAnswer) {
    WinPVT& w = NewWindow();
    std::vector<InputRequest> asked;
    QString answer;
    ModMessage::SetInputResponder([&](const InputRequest& r) {
        asked.push_back(r);
        return answer;
    });
    struct Case {
        const char* name;
        const char* typed;
        int32_t expected;
    };
    for (const Case& c : {Case{"w", "120", 120}, Case{"h", " 64 ", 64}, Case{"w", "", 0}, Case{"h", "abc", 0},
                          Case{"w", "-5", -5}}) {
        SCOPED_TRACE(c.typed);
        answer = QString::fromUtf8(c.typed);
        asked.clear();
        EXPECT_EQ(w.ImgView_InputValue(w.ImgView(), QString::fromLatin1(c.name), 33), c.expected);
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].defaultAnswer, QStringLiteral("33"));
        EXPECT_EQ(asked[0].prompt, QString::fromLatin1(c.name) == "w" ? QStringLiteral("選択領域の幅")
                                                                      : QStringLiteral("選択領域の高さ"));
        EXPECT_EQ(asked[0].unit, QStringLiteral("px"));
    }
    asked.clear();
    EXPECT_EQ(w.ImgView_InputValue(w.ImgView(), QStringLiteral("x"), 33), 0);
    EXPECT_TRUE(asked.empty());
}

// ---------------------------------------------------------------------------------------------
// Screenshots for a look by eye.

TEST_F(WinPVTTest, ScreenshotsOfTheWindow) {
    const QString screens = QStringLiteral(TAVRA_SCREENS_DIR);
    QDir().mkpath(screens);
    auto shoot = [&](WinPVT& w, const char* name) {
        Settle();
        const QImage shot = w.grab().toImage();
        EXPECT_FALSE(shot.isNull());
        EXPECT_TRUE(shot.save(screens + QStringLiteral("/") + QString::fromLatin1(name)));
    };
    auto gradient = [](int width, int height) {
        QImage image(width, height, QImage::Format_ARGB32);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                image.setPixel(x, y, qRgb(40 + 180 * x / width, 80 + 120 * y / height, 160));
        return Picture::FromQImage(image);
    };
    auto addFile = [&](WinPVT& w, const QString& name, int width, int height) {
        const FolderItem file = box.MakeFile(name);
        EXPECT_TRUE(gradient(width, height)->Image().save(file.AbsolutePath(), "PNG"));
        const PVTItemPtr item = PVTDB::NewPVTItem(file, gradient(width, height));
        w.Panel1()->AddItem(item);
        items.push_back(item);
        return item;
    };

    // The tabs' slides run on a fake clock, to their ends.
    ScopedFakeClock clock;
    auto settleTabs = [&clock](WinPVT& w) {
        w.Panel1()->TabAnimator()->Event_Action();
        clock.Advance(1'000'000);
        w.Panel1()->TabAnimator()->Event_Action();
    };
    PVTPref::SetShouldUseToolbar(true);
    {
        WinPVT& w = NewWindow();
        addFile(w, QStringLiteral("夕焼け.png"), 1600, 1200);
        addFile(w, QStringLiteral("港.png"), 800, 600);
        addFile(w, QStringLiteral("花.png"), 400, 300);
        w.Panel1()->SelectAtIndex(0);
        QTRY_VERIFY_WITH_TIMEOUT(w.ImgView()->Image() && !w.ImgView()->IsStandIn(), 20000);
        settleTabs(w);
        shoot(w, "picture_window_three_tabs.png");

        // A drop gap opened through the strip's drag operations.
        w.Panel1()->ItemDraggingEnter();
        w.Panel1()->ItemDraggingMove(160, 0);
        settleTabs(w);
        shoot(w, "picture_window_drop_gap.png");
        w.Panel1()->ItemDraggingExit();
    }
    PVTPref::SetTabSize(1);
    {
        WinPVT& w = NewWindow();
        addFile(w, QStringLiteral("小さいタブ.png"), 900, 700);
        addFile(w, QStringLiteral("二枚目.png"), 500, 400);
        settleTabs(w);
        shoot(w, "picture_window_small_tabs.png");
    }
    PVTPref::SetTabSize(0);
    {
        WinPVT& w = NewWindow();
        w.Panel1()->SelectAtIndex(-1);
        w.Panel1_Changed(w.Panel1(), nullptr);
        EXPECT_EQ(w.WindowTitle(), QStringLiteral("(NoImage)"));
        shoot(w, "picture_window_empty.png");
    }
    // The pictures' background work reads the clock: it ends before the fake clock goes.
    for (const PVTItemPtr& item : items) Drain(item);
}

}  // namespace
