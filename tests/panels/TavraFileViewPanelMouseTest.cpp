// The grid's mouse through QTest on a folder of files and two sub-folders, watched through a
// real viewer with a recording window: clicks and Shift-clicks select through the viewer, a
// background press clears (not with Shift) and starts a rubber band, two presses close in place
// and time open the selection, a press on a name arms the rename launcher, a move of more than
// 2 pixels drags the selected items out through the replaceable drag hook, and a cancelled drag
// puts the selection back.
#include "panels/TavraFileViewPanel.h"
#include "support/RenameSheetRecorder.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QFileInfo>
#include <QMimeData>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "framework/Clock.h"
#include "framework/InputState.h"
#include "model/TavraFile.h"
#include "model/TavraFileView.h"
#include "model/TavraPickUpFolder.h"
#include "model/TavraPickupMng.h"
#include "panels/PanelNameEditorChecker.h"
#include "viewers/ViewerOFIFiles.h"
#include "viewers/ViewersTestSupport.h"
#include "framework/Hook.h"

namespace {

// Opens protected parts of the panel to the tests: the using declaration makes GetFileNumInRect
// callable from outside, and the accessors read the press state without changing it, so the
// behaviour under test stays that of TavraFileViewPanel itself.
class MouseTestGrid : public TavraFileViewPanel {
public:
    using TavraFileViewPanel::GetFileNumInRect;
    // Null means that no rename is armed. The pointer is borrowed from the panel, and a later
    // press or a drag start drops the launcher, so fetch it afresh for each check instead of
    // keeping it.
    PanelNameEditorChecker* Launcher() const { return NameEditorLaunchWatcher.get(); }
    // The tests meet three values: 1 after a press on an item, 2 after a press on the background,
    // and 0 once the button is up or after a contextual press.
    int32_t PressState() const { return StatesDragType; }
    // The record outlives the release of a click on an item, because the next press is compared
    // with it. A drag start, the end of a rubber band and a contextual press each leave it empty.
    bool PressRecorded() const { return MouseClickInfo.has_value(); }
};

// What the drag hook saw of one drag.
struct SeenDrag {
    // The values are copied while the hook runs, so the checks made afterwards need neither the
    // QDrag nor its mime data.
    QList<QUrl> urls;
    QByteArray own;
    QSize pixmap;
    // Measured from the top left corner of the drag picture, not of the panel.
    QPoint hotSpot;
};

// Points of one cell in panel coordinates: on the drawn picture outside the name, on the drawn
// name, and inside the cell on nothing drawn.
struct CellPoints {
    QPoint image;
    QPoint name;
    QPoint blank;
};

// Each test gets its own ten items, d1, d2 and f01 to f08, in a sandbox folder. The viewer and the
// grid share one folder object, which is why a click sent to the grid can be checked through the
// selection of `folder`.
class TavraFileViewPanelMouseTest : public ::testing::Test {
protected:
    TavraFileViewPanelMouseTest() {
        box.MakeFolder(QStringLiteral("pics/d1"));
        box.MakeFolder(QStringLiteral("pics/d2"));
        // The number is padded to two digits, so i = 3 gives "f03.txt" and the names sort as text
        // in the same order as their numbers.
        for (int i = 1; i <= 8; ++i) box.MakeFile(QStringLiteral("pics/f%1.txt").arg(i, 2, 10, QLatin1Char('0')), "x");
        viewer = ViewerInterface::New();
        EXPECT_TRUE(viewer->Open(TavraFolderMng::NewTavraFolderForMainView(box.Item(QStringLiteral("pics")))));
        folder = viewer->Folder();
        grid.resize(500, 400);
        // The grid needs the viewer as well as the folder: its clicks select through the viewer,
        // and the redraw counts in the tests are read from the viewer's recording window.
        grid.SetViewerSelfInterface(viewer);
        grid.SetFolder(folder);
        // The cells depend on the size and the folder set above. Tests that change either one call
        // Redraw again before they ask PointsOf for a position.
        grid.Redraw();
        // Stands in for the real drag, which would wait for a mouse that no test moves. It records
        // first and then asks onDrag for the result; with no onDrag set it answers MoveAction, so
        // the drag counts as completed and the selection is not put back. The lambda holds `this`,
        // so it must be taken out before the fixture goes.
        TavraFileViewPanel::SetDragStarter([this](QDrag& drag) {
            SeenDrag seen;
            seen.urls = drag.mimeData()->urls();
            seen.own = drag.mimeData()->data(QStringLiteral("application/x-tavra-item"));
            seen.pixmap = drag.pixmap().size();
            seen.hotSpot = drag.hotSpot();
            drags.push_back(seen);
            return onDrag ? onDrag(drag) : Qt::MoveAction;
        });
        // The recorder takes the place of the rename sheet and notes which file it was asked for,
        // so a test can tell an actual rename request from a launcher that was merely armed.
        sheet.Set([this](QWidget*, const TavraFilePtr& file, const QString&) { renamed.push_back(file); });
    }

    // Item numbers start at 1, so 0 is free to mean not found. The failure it records does not
    // stop the test, and the caller goes on with 0.
    int32_t NumOf(const QString& name) {
        for (int32_t n = 1; n <= folder->Count(); ++n)
            if (folder->GetContentsAtNum(n)->GetFolderItem().Name() == name) return n;
        ADD_FAILURE() << "no item " << name.toStdString();
        return 0;
    }
    // The drawn points nearest the middle of the picture and of the name.
    CellPoints PointsOf(int32_t n) {
        // Asks the cell about every pixel instead of assuming a layout, so the tests hold for
        // whatever sizes the picture and the name are drawn in. The view answers in cell
        // coordinates, from (0, 0) to Width - 1 and Height - 1.
        const std::shared_ptr<TavraFileView> view = grid.ItemViews(n);
        CellPoints points;
        std::vector<QPoint> image;
        std::vector<QPoint> name;
        for (int32_t y = 0; y < view->Height; ++y)
            for (int32_t x = 0; x < view->Width; ++x) {
                const bool drawn = view->IsPointSelectable(x, y);
                const bool onName = view->IsPointNameEdit(x, y);
                // A drawn pixel goes to exactly one list: the name if a press there could edit it,
                // otherwise the picture. Pixels on the name area that are not drawn go to neither
                // list and do not count as blank.
                if (drawn) (onName ? name : image).push_back(QPoint(x, y));
                // Away from the cell's edges, which neighbouring cells share.
                if (!drawn && !onName && x >= 2 && y >= 2 && points.blank.isNull()) points.blank = QPoint(x, y);
            }
        // The mean of the points can fall into a gap between drawn pixels, so the nearest point of
        // the list is taken instead. For (0, 0), (1, 0) and (8, 0) the mean is (3, 0), which is
        // not in the list, and the answer is (1, 0) at distance 2. On a tie the earlier point
        // stays.
        const auto middle = [](const std::vector<QPoint>& all) {
            if (all.empty()) return QPoint();
            QPoint sum;
            for (const QPoint& p : all) sum += p;
            const QPoint centre = sum / int(all.size());
            QPoint best = all.front();
            for (const QPoint& p : all)
                if ((p - centre).manhattanLength() < (best - centre).manhattanLength()) best = p;
            return best;
        };
        const QPoint corner(view->Left, view->Top);
        // A null blank can stand for not found because the scan accepts one only from x = 2 and y
        // = 2 on, so (0, 0) is no real result.
        EXPECT_FALSE(image.empty() || name.empty() || points.blank.isNull()) << "item " << n;
        // Adding the corner turns cell coordinates into the panel coordinates that mouse events
        // carry.
        return CellPoints{corner + middle(image), corner + middle(name), corner + points.blank};
    }
    std::vector<int32_t> Selected() { return folder->SelectionIndex(); }
    // A running count, so callers take it before an action and compare it afterwards; its absolute
    // value says nothing.
    int Redraws() { return ScopedRecordingWindows::Of(viewer)->redraws; }
    QString PathOf(int32_t n) { return folder->GetContentsAtNum(n)->GetFolderItem().NativePath(); }

    // A click the press record sees as a new one.
    void Click(const QPoint& at, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // One second is well past the 0.3 second limit of a double click, so two calls in a row at
        // the same place stay two single clicks.
        clock.AdvanceMs(1000);
        // The modifiers go into the fake input state as well as into the event, so the code sees
        // the same keys whichever it reads. They are cleared afterwards so that Shift does not
        // leak into the next step.
        input.SetModifiers(modifiers);
        QTest::mouseClick(&grid, Qt::LeftButton, modifiers, at);
        input.SetModifiers(Qt::NoModifier);
    }
    // Leaves the button down and does not advance the clock; a caller that has pressed before does
    // that itself. Shift is cleared as soon as the press is handled, so what a band does with
    // Shift during later moves has to come from the press.
    void Press(const QPoint& at, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        input.SetModifiers(modifiers);
        QTest::mousePress(&grid, Qt::LeftButton, modifiers, at);
        input.SetModifiers(Qt::NoModifier);
    }
    void MoveTo(const QPoint& at) {
        // A move has no button of its own, hence NoButton, but the left button is listed as held,
        // which makes this a drag and not a hover.
        QMouseEvent move(QEvent::MouseMove, at, grid.mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&grid, &move);
    }
    void Release(const QPoint& at) { QTest::mouseRelease(&grid, Qt::LeftButton, Qt::NoModifier, at); }

    // Members are destroyed in reverse order. The drag hook goes first, while the vectors and the
    // grid it works with still exist; then the grid goes before the viewer, and the viewer before
    // its recording windows, the sandbox and the fakes. Keep that order when adding members.
    ScopedFakeClock clock;
    ScopedFakeInputState input;
    ViewerXdgSandbox box;
    ScopedRecordingWindows windows{ScopedRecordingWindows::Updaters::Quiet};
    ViewerInterfacePtr viewer;
    TavraFolderPtr folder;
    MouseTestGrid grid;
    std::vector<SeenDrag> drags;
    // Set by a test that needs to act in the middle of a drag or to choose its result.
    std::function<Qt::DropAction(QDrag&)> onDrag;
    std::vector<TavraFilePtr> renamed;
    RenameSheetRecorder sheet;
    ScopedHook<&TavraFileViewPanel::SetDragStarter> m_dragStarter;  // the one the constructor puts in goes with the test
};

TEST_F(TavraFileViewPanelMouseTest, ClicksSelectThroughTheViewerAndShiftClicksToggle) {
    const int32_t f1 = NumOf(QStringLiteral("f01.txt"));
    const int32_t f3 = NumOf(QStringLiteral("f03.txt"));
    QSignalSpy downs(&grid, &TavraFileViewPanel::MouseDown);
    struct Step {
        int32_t item;
        Qt::KeyboardModifiers modifiers;
        std::vector<int32_t> selected;
        int32_t focused;
        bool redraws;
    };
    // A plain click on a member of the group keeps the group, so that it can be dragged.
    const Step steps[] = {
        {f1, Qt::NoModifier, {f1}, f1, true},
        {f3, Qt::ShiftModifier, {f1, f3}, f3, true},
        {f1, Qt::NoModifier, {f1, f3}, f3, false},
        {f1, Qt::ShiftModifier, {f3}, f3, true},
        {f1 + 1, Qt::NoModifier, {f1 + 1}, f1 + 1, true},
    };
    // The steps build on each other, since the selection is not reset between them. In the third,
    // f1 is already in {f1, f3}, so group and focus stay and nothing is redrawn; in the fourth,
    // Shift takes f1 out and leaves {f3}.
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message() << "item " << step.item << " shift " << bool(step.modifiers));
        const QPoint at = PointsOf(step.item).image;
        const int before = Redraws();
        downs.clear();
        Click(at, step.modifiers);
        EXPECT_EQ(Selected(), step.selected);
        EXPECT_EQ(folder->GetFocusedNum(), step.focused);
        EXPECT_EQ(Redraws() > before, step.redraws);
        ASSERT_EQ(downs.size(), 1);
        // The signal carries the panel position and then the item number.
        EXPECT_EQ(downs[0], (QList<QVariant>{at.x(), at.y(), step.item}));
        EXPECT_EQ(grid.PressState(), 0);
        EXPECT_TRUE(grid.PressRecorded()) << "a press on an item stays recorded for a double click";
    }
}

TEST_F(TavraFileViewPanelMouseTest, ABackgroundPressClearsTheSelectionUnlessShiftIsDown) {
    const int32_t f2 = NumOf(QStringLiteral("f02.txt"));
    const int32_t f4 = NumOf(QStringLiteral("f04.txt"));
    const CellPoints points = PointsOf(f2);
    for (const bool shift : {true, false}) {
        // Both points count as background but differ in what MouseDown reports: the blank spot
        // lies inside the cell of f2 and gives its number, while (2, 2) lies in the margin and
        // gives 0.
        for (const QPoint& at : {points.blank, QPoint(2, 2)}) {
            SCOPED_TRACE(testing::Message() << "shift " << shift << " at " << at.x() << "," << at.y());
            // The pair is selected anew each round, because a press without Shift empties it. The
            // redraw count is taken after this, so only the press is measured.
            folder->SelectNone();
            folder->SetSelect(f2, true);
            folder->SetSelect(f4, true);
            const int before = Redraws();
            QSignalSpy downs(&grid, &TavraFileViewPanel::MouseDown);
            Press(at, shift ? Qt::ShiftModifier : Qt::NoModifier);
            EXPECT_EQ(Selected(), (shift ? std::vector<int32_t>{f2, f4} : std::vector<int32_t>{}));
            EXPECT_EQ(Redraws() > before, !shift);
            EXPECT_EQ(grid.PressState(), 2);
            ASSERT_EQ(downs.size(), 1);
            EXPECT_EQ(downs[0].at(2).toInt(), at == points.blank ? f2 : 0);
            Release(at);
            EXPECT_EQ(grid.PressState(), 0);
            EXPECT_FALSE(grid.PressRecorded()) << "a band never begins a double click";
            // Keeps the next round's press from falling within the double click time of this one.
            clock.AdvanceMs(1000);
        }
    }
}

struct DoubleClickCase {
    int32_t dx, dy;
    // In microseconds, unlike AdvanceMs: 290'000 is 0.29 s.
    int64_t afterUs;
    bool qtDoubleClickEvent;
    bool opens;
};

class TavraFileViewPanelDoubleClickTest : public TavraFileViewPanelMouseTest,
                                          public ::testing::WithParamInterface<DoubleClickCase> {};

TEST_P(TavraFileViewPanelDoubleClickTest, OpensOnlyWithinLessThan2PixelsAndLessThan03Seconds) {
    const DoubleClickCase c = GetParam();
    const int32_t d1 = NumOf(QStringLiteral("d1"));
    const QPoint at = PointsOf(d1).image;
    const QPoint second = at + QPoint(c.dx, c.dy);
    // The second point must still be on the drawn part of d1. Otherwise a case that does not open
    // could be explained by a miss, not by the distance.
    ASSERT_TRUE(grid.ItemViews(d1)->IsPointSelectable(second.x() - grid.ItemViews(d1)->Left,
                                                      second.y() - grid.ItemViews(d1)->Top));
    // Uses QTest directly because Click would advance the clock by a second and spoil the interval
    // under test.
    QTest::mouseClick(&grid, Qt::LeftButton, Qt::NoModifier, at);
    ASSERT_EQ(Selected(), std::vector<int32_t>{d1});
    clock.Advance(c.afterUs);
    if (c.qtDoubleClickEvent) {
        // Qt sends the second press of its own double click as this event alone.
        QMouseEvent dbl(QEvent::MouseButtonDblClick, second, grid.mapToGlobal(second), Qt::LeftButton,
                        Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&grid, &dbl);
        Release(second);
    } else {
        QTest::mouseClick(&grid, Qt::LeftButton, Qt::NoModifier, second);
    }
    // Opening d1 replaces the viewer's folder, so the path it shows tells whether the second press
    // counted.
    const QString shown = viewer->Folder()->GetFolderItem().NativePath();
    EXPECT_EQ(shown, c.opens ? box.Path(QStringLiteral("pics/d1")) : box.Path(QStringLiteral("pics")));
    EXPECT_EQ(grid.Launcher(), nullptr);
}

// Both limits are exclusive: 300'000 microseconds no longer opens, and neither does an offset of
// 2. An offset of (1, 1) still opens although its steps add up to 2, so the distance is not the
// sum of both axes.
INSTANTIATE_TEST_SUITE_P(Table, TavraFileViewPanelDoubleClickTest,
                         ::testing::Values(DoubleClickCase{1, 0, 290'000, false, true},
                                           DoubleClickCase{0, -1, 290'000, false, true},
                                           DoubleClickCase{1, 1, 290'000, true, true},
                                           DoubleClickCase{2, 0, 290'000, false, false},
                                           DoubleClickCase{0, 2, 100'000, true, false},
                                           DoubleClickCase{1, 0, 310'000, false, false},
                                           DoubleClickCase{0, 0, 300'000, false, false}));

TEST_F(TavraFileViewPanelMouseTest, AThirdPressCloseToTheSecondOpensAgain) {
    const int32_t d1 = NumOf(QStringLiteral("d1"));
    const QPoint at = PointsOf(d1).image;
    QTest::mouseClick(&grid, Qt::LeftButton, Qt::NoModifier, at);
    clock.AdvanceMs(250);
    QTest::mouseClick(&grid, Qt::LeftButton, Qt::NoModifier, at + QPoint(1, 0));
    ASSERT_EQ(viewer->Folder()->GetFolderItem().NativePath(), box.Path(QStringLiteral("pics/d1")));
    // Going back brings the same folder object again, so the item number and the point found at
    // the start still apply to the third press.
    viewer->History_Back();
    ASSERT_EQ(viewer->Folder(), folder);
    clock.AdvanceMs(250);  // 0.5 s after the first press, 0.25 s after the second
    // The third press is in time only if the second one renewed the record. Measured from the
    // first press, 0.5 s would be too long.
    QTest::mouseClick(&grid, Qt::LeftButton, Qt::NoModifier, at + QPoint(1, 1));
    EXPECT_EQ(viewer->Folder()->GetFolderItem().NativePath(), box.Path(QStringLiteral("pics/d1")));
}

TEST_F(TavraFileViewPanelMouseTest, TheRubberBandSelectsOrWithShiftInvertsWhatItCovers) {
    // The first row holds items 1 to 5; the band starts in the margin above it. f08 lies in the
    // second row, outside every band here.
    const int32_t f8 = NumOf(QStringLiteral("f08.txt"));
    const int32_t first = 1;
    const QPoint press(2, 2);
    // Takes x from item 3 and y from item 1, so the rectangle from the margin reaches into three
    // cells of the first row and no further down.
    const QPoint overThree(PointsOf(3).image.x(), PointsOf(first).image.y());
    const QPoint overOne(PointsOf(first).image.x(), PointsOf(first).image.y());
    // Checks the geometry first, so that a changed layout fails here and not as a puzzling
    // selection below. The rectangle is given as position and size, hence the subtractions.
    ASSERT_EQ(grid.GetFileNumInRect(press.x(), press.y(), overThree.x() - press.x(), overThree.y() - press.y()),
              (std::vector<int32_t>{1, 2, 3}));
    ASSERT_EQ(grid.GetFileNumInRect(press.x(), press.y(), overOne.x() - press.x(), overOne.y() - press.y()),
              (std::vector<int32_t>{1}));
    struct BandCase {
        bool shift;
        std::vector<int32_t> overThree, overOne;
    };
    // Every case starts with {2, f8}. With Shift the band inverts the selection as it was at the
    // press: {1, 2, 3} against {2, f8} gives {1, 3, f8}. Drawn back to item 1 it gives {1, 2, f8};
    // inverting the previous result again would have given {3, f8}.
    const BandCase cases[] = {{false, {1, 2, 3}, {1}}, {true, {1, 3, f8}, {1, 2, f8}}};
    for (const BandCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "shift " << c.shift);
        folder->SelectNone();
        folder->SetSelect(2, true);
        folder->SetSelect(f8, true);
        clock.AdvanceMs(1000);
        Press(press, c.shift ? Qt::ShiftModifier : Qt::NoModifier);
        MoveTo(overThree);  // the band's first move only notes where it starts
        EXPECT_EQ(Selected(), c.shift ? (std::vector<int32_t>{2, f8}) : std::vector<int32_t>{});
        MoveTo(overThree);
        EXPECT_EQ(Selected(), c.overThree);
        MoveTo(overOne);
        EXPECT_EQ(Selected(), c.overOne);
        EXPECT_TRUE(grid.PressRecorded());
        Release(overOne);
        EXPECT_EQ(grid.PressState(), 0);
        EXPECT_FALSE(grid.PressRecorded());
        EXPECT_EQ(Selected(), c.overOne) << "the release keeps the band's selection";
    }
}

struct DragDistanceCase {
    int32_t dx, dy;
    bool drags;
};

class TavraFileViewPanelDragDistanceTest : public TavraFileViewPanelMouseTest,
                                           public ::testing::WithParamInterface<DragDistanceCase> {};

TEST_P(TavraFileViewPanelDragDistanceTest, AMoveOfMoreThan2PixelsDragsTheSelectionInFolderOrder) {
    const DragDistanceCase c = GetParam();
    const int32_t f2 = NumOf(QStringLiteral("f02.txt"));
    const int32_t f5 = NumOf(QStringLiteral("f05.txt"));
    // Selected in the reverse of folder order, so a list built in click order would fail the check
    // of the urls.
    Click(PointsOf(f5).image);
    Click(PointsOf(f2).image, Qt::ShiftModifier);
    // A press on the group's later item keeps the group and drags both, in folder order.
    const QPoint at = PointsOf(f5).image;
    clock.AdvanceMs(1000);
    Press(at);
    ASSERT_EQ(grid.PressState(), 1);
    MoveTo(at + QPoint(c.dx, c.dy));
    ASSERT_EQ(drags.size(), c.drags ? 1u : 0u);
    // Starting the drag uses up the press, which is also why the later move below starts no second
    // one.
    EXPECT_EQ(grid.PressRecorded(), !c.drags);
    if (!c.drags) return;
    const SeenDrag& seen = drags.front();
    EXPECT_EQ(seen.urls, (QList<QUrl>{QUrl::fromLocalFile(PathOf(f2)), QUrl::fromLocalFile(PathOf(f5))}));
    EXPECT_EQ(seen.own, QByteArray("tVra"));
    // One picture spans both cells' drawn parts (the cells less 5 pixels on each side).
    const std::shared_ptr<TavraFileView> v2 = grid.ItemViews(f2);
    const std::shared_ptr<TavraFileView> v5 = grid.ItemViews(f5);
    // Each cell is inset by 5 pixels, so its width and height shrink by 10, and united gives the
    // smallest rectangle around both. A cell of 100 by 90 at (0, 0) would count as 90 by 80 at (5,
    // 5).
    const QRect both = QRect(v2->Left + 5, v2->Top + 5, v2->Width - 10, v2->Height - 10)
                           .united(QRect(v5->Left + 5, v5->Top + 5, v5->Width - 10, v5->Height - 10));
    EXPECT_EQ(seen.pixmap, both.size());
    // The picture hangs from the point that was pressed, not from where the move had got to when
    // the drag began.
    EXPECT_EQ(seen.hotSpot, at - both.topLeft());
    // Later moves of the same press drag nothing more.
    MoveTo(at + QPoint(20, 20));
    EXPECT_EQ(drags.size(), 1u);
    Release(at + QPoint(20, 20));
    EXPECT_EQ(Selected(), (std::vector<int32_t>{f2, f5}));
}

// The distance is judged on each axis alone: (-2, -2) is about 2.8 pixels long and does not drag,
// while (-3, 2) does because one axis exceeds 2.
INSTANTIATE_TEST_SUITE_P(Table, TavraFileViewPanelDragDistanceTest,
                         ::testing::Values(DragDistanceCase{2, 0, false}, DragDistanceCase{0, 2, false},
                                           DragDistanceCase{-2, -2, false}, DragDistanceCase{3, 0, true},
                                           DragDistanceCase{0, -3, true}, DragDistanceCase{-3, 2, true}));

TEST_F(TavraFileViewPanelMouseTest, SelectedItemsOutOfViewAreDraggedWithoutAPicture) {
    const int32_t f8 = NumOf(QStringLiteral("f08.txt"));
    grid.resize(220, 160);  // one row of two cells
    grid.Redraw();
    // The last item in view is Start + Length - 1; with Start 1 and Length 2 that is item 2. The
    // test means something only if f08 lies beyond it.
    ASSERT_LT(grid.ViewRange().Start + grid.ViewRange().Length - 1, f8);
    folder->SetSelect(1, true);
    folder->SetSelect(f8, true);
    const QPoint at = PointsOf(1).image;
    Press(at);
    MoveTo(at + QPoint(5, 0));
    ASSERT_EQ(drags.size(), 1u);
    // The item out of view still travels in the urls; its absence shows only in the size of the
    // picture.
    EXPECT_EQ(drags[0].urls, (QList<QUrl>{QUrl::fromLocalFile(PathOf(1)), QUrl::fromLocalFile(PathOf(f8))}));
    const std::shared_ptr<TavraFileView> v1 = grid.ItemViews(1);
    EXPECT_EQ(drags[0].pixmap, QSize(v1->Width - 10, v1->Height - 10)) << "only the cell on screen is drawn";
}

TEST_F(TavraFileViewPanelMouseTest, ACancelledDragPutsBackTheSelectionItStartedWith) {
    const int32_t d1 = NumOf(QStringLiteral("d1"));
    const int32_t f2 = NumOf(QStringLiteral("f02.txt"));
    const int32_t f5 = NumOf(QStringLiteral("f05.txt"));
    for (const Qt::DropAction answer : {Qt::IgnoreAction, Qt::MoveAction, Qt::CopyAction}) {
        SCOPED_TRACE(testing::Message() << "answer " << int(answer));
        folder->SelectNone();
        folder->SetSelect(f2, true);
        folder->SetSelect(f5, true);
        // On its way the drag showed the folder d1 as the drop target, the sole selection.
        onDrag = [&](QDrag&) {
            folder->SelectNone();
            // Changes the selection on the item itself, behind the panel's back, so the panel can
            // restore the old one only from what it kept when the drag began.
            folder->GetContentsAtNum(d1)->SetSelect(true);
            return answer;
        };
        const QPoint at = PointsOf(f5).image;
        clock.AdvanceMs(1000);
        Press(at);
        MoveTo(at + QPoint(0, 4));
        Release(at + QPoint(0, 4));
        // IgnoreAction is the answer of a cancelled drag and brings {f2, f5} back. After a move or
        // a copy the selection stays as the drag left it, here {d1}.
        EXPECT_EQ(Selected(), answer == Qt::IgnoreAction ? (std::vector<int32_t>{f2, f5}) : std::vector<int32_t>{d1});
    }
    EXPECT_EQ(drags.size(), 3u);
}

TEST_F(TavraFileViewPanelMouseTest, APressOnANameArmsTheLauncherUntilTheNextPressOrADrag) {
    const int32_t f3 = NumOf(QStringLiteral("f03.txt"));
    const int32_t f4 = NumOf(QStringLiteral("f04.txt"));
    const CellPoints p3 = PointsOf(f3);
    Click(p3.name);
    ASSERT_NE(grid.Launcher(), nullptr);
    // The fake clock jumps ahead and the launcher's action is called by hand, so the rename is
    // reached without waiting in real time.
    clock.AdvanceMs(701);
    grid.Launcher()->Event_Action();
    ASSERT_EQ(renamed.size(), 1u);
    EXPECT_EQ(renamed[0], folder->GetContentsAtNum(f3));

    Click(p3.name);
    ASSERT_NE(grid.Launcher(), nullptr);
    Click(PointsOf(f4).image);
    EXPECT_EQ(grid.Launcher(), nullptr) << "a second press drops it";

    clock.AdvanceMs(1000);
    Press(p3.name);
    ASSERT_NE(grid.Launcher(), nullptr);
    // Three pixels to the right is just over the drag distance, so this press turns from a
    // possible rename into a drag.
    MoveTo(p3.name + QPoint(3, 0));
    EXPECT_EQ(grid.Launcher(), nullptr) << "a drag start drops it";
    EXPECT_EQ(drags.size(), 1u);
    Release(p3.name + QPoint(3, 0));

    // The file is locked on disk before the click, and the press still selects it; only the rename
    // is withheld.
    ASSERT_TRUE(box.Item(QStringLiteral("pics/f04.txt")).SetLocked(true));
    Click(PointsOf(f4).name);
    EXPECT_EQ(grid.Launcher(), nullptr) << "a locked item is not renamed";
    EXPECT_EQ(Selected(), std::vector<int32_t>{f4});
    box.Item(QStringLiteral("pics/f04.txt")).SetLocked(false);
    // Still the one rename from the start: none of the launchers dropped since then reached the
    // sheet.
    EXPECT_EQ(renamed.size(), 1u);
}

TEST_F(TavraFileViewPanelMouseTest, APickupDragsItsItemsOnlyWhenItemDraggingIsOn) {
    const TavraPickUpFolderPtr pickup = TavraPickUpFolder::ForFile(box.Item(QStringLiteral("work.pickup")));
    ASSERT_NE(pickup, nullptr);
    pickup->MoveFInto({box.Item(QStringLiteral("pics/f01.txt")), box.Item(QStringLiteral("pics/f02.txt"))});
    ASSERT_EQ(pickup->Count(), 2);
    viewer->Open(pickup);
    // The grid does not follow the viewer here, so it is given the new folder by hand. `folder`
    // must be switched too, because Selected and PathOf read from it.
    grid.SetFolder(viewer->Folder());
    grid.Redraw();
    folder = viewer->Folder();
    // The setting is static and would carry over into other tests, so it is put back at the end.
    // The checks in between are EXPECTs, which do not leave the function; an ASSERT there could
    // skip the restore.
    const bool saved = TavraPickupMng::IsEnablePickupItemDragging();
    for (const bool enabled : {false, true}) {
        SCOPED_TRACE(testing::Message() << "dragging " << enabled);
        TavraPickupMng::SetIsEnablePickupItemDragging(enabled);
        drags.clear();
        const QPoint at = PointsOf(1).image;
        clock.AdvanceMs(1000);
        Press(at);
        EXPECT_EQ(Selected(), std::vector<int32_t>{1});
        MoveTo(at + QPoint(6, 6));
        Release(at + QPoint(6, 6));
        EXPECT_EQ(drags.size(), enabled ? 1u : 0u);
    }
    TavraPickupMng::SetIsEnablePickupItemDragging(saved);
}

TEST_F(TavraFileViewPanelMouseTest, OnlyTheLeftButtonActsAndSelectAllIsLeftToTheWindow) {
    const QPoint at = PointsOf(1).image;
    QSignalSpy downs(&grid, &TavraFileViewPanel::MouseDown);
    QTest::mouseClick(&grid, Qt::RightButton, Qt::NoModifier, at);
    EXPECT_TRUE(downs.isEmpty());
    EXPECT_TRUE(Selected().empty());
    folder->SetSelect(2, true);
    // False means that the panel did not handle the action, and item 2 staying the sole selection
    // shows that it changed nothing either.
    EXPECT_FALSE(grid._EditSelectAll_Action());
    EXPECT_EQ(Selected(), std::vector<int32_t>{2});
}

// The drag out carried to the drop side of a grid, as the drag-and-drop manager would: over a
// folder cell of another grid the files move into that folder on disk; dropped back on their
// own folder they stay where they are.
TEST_F(TavraFileViewPanelMouseTest, ADraggedSelectionDroppedOnAFolderCellOfAnotherGridMovesTheFiles) {
    box.MakeFolder(QStringLiteral("other/target"));
    box.MakeFile(QStringLiteral("other/keep.txt"), "k");
    const TavraFolderPtr otherFolder = TavraFolderMng::NewTavraFolderForMainView(box.Item(QStringLiteral("other")));
    MouseTestGrid other;
    other.resize(500, 400);
    other.SetFolder(otherFolder);
    other.Redraw();
    // Stays 0 if the folder is not found, which no item can have as its number.
    int32_t target = 0;
    for (int32_t n = 1; n <= otherFolder->Count(); ++n)
        if (otherFolder->GetContentsAtNum(n)->GetFolderItem().Name() == QStringLiteral("target")) target = n;
    ASSERT_GT(target, 0);
    const std::shared_ptr<TavraFileView> targetView = other.ItemViews(target);
    QPoint onTarget;
    // Looks from the middle column to the right for the first drawn pixel that is not on the name.
    // The break ends only the inner loop; the outer one stops because onTarget is then no longer
    // null.
    for (int32_t y = 0; y < targetView->Height && onTarget.isNull(); ++y)
        for (int32_t x = targetView->Width / 2; x < targetView->Width; ++x)
            if (targetView->IsPointSelectable(x, y) && !targetView->IsPointNameEdit(x, y)) {
                onTarget = QPoint(targetView->Left + x, targetView->Top + y);
                break;
            }
    ASSERT_FALSE(onTarget.isNull());

    const int32_t f3 = NumOf(QStringLiteral("f03.txt"));
    const int32_t f6 = NumOf(QStringLiteral("f06.txt"));
    struct DropCase {
        TavraFileViewPanel* on;
        QPoint at;
        bool moves;
    };
    // First back onto its own folder's background, then onto the other grid's folder cell.
    for (const DropCase& c : {DropCase{&grid, QPoint(2, 2), false}, DropCase{&other, onTarget, true}}) {
        // The drop that moves nothing has to come first: after the other one f03 and f06 are gone
        // from this folder and could not be selected and dragged again.
        SCOPED_TRACE(testing::Message() << "moves " << c.moves);
        folder->SelectNone();
        folder->SetSelect(f3, true);
        folder->SetSelect(f6, true);
        onDrag = [&](QDrag& drag) {
            // The drop happens inside the drag hook, as in a real drag, where the target receives
            // it before the drag returns to its source. The target gets the mime data of this very
            // drag, so both sides are tested against each other.
            c.on->Event_DragOver(c.at.x(), c.at.y(), drag.mimeData(), Qt::MoveAction);
            c.on->Event_DropObject(drag.mimeData(), Qt::MoveAction, c.at.x(), c.at.y());
            return Qt::MoveAction;
        };
        const QPoint at = PointsOf(f6).image;
        clock.AdvanceMs(1000);
        Press(at);
        MoveTo(at + QPoint(10, 10));
        Release(at + QPoint(10, 10));
        for (const char* name : {"f03.txt", "f06.txt"}) {
            // Both ends are checked, so a copy that leaves the source behind fails as surely as a
            // move that does not arrive.
            EXPECT_EQ(QFileInfo::exists(box.Path(QStringLiteral("pics/") + QLatin1String(name))), !c.moves) << name;
            EXPECT_EQ(QFileInfo::exists(box.Path(QStringLiteral("other/target/") + QLatin1String(name))), c.moves)
                << name;
        }
    }
    EXPECT_EQ(drags.size(), 2u);
    EXPECT_TRUE(QFileInfo::exists(box.Path(QStringLiteral("other/keep.txt"))));
    EXPECT_TRUE(QFileInfo::exists(box.Path(QStringLiteral("pics/f04.txt"))));
}

}  // namespace

TEST_F(TavraFileViewPanelMouseTest, AContextualPressSelectsButIsNoEndOfADoubleClick) {
    const int32_t d1 = NumOf(QStringLiteral("d1"));
    const int32_t f3 = NumOf(QStringLiteral("f03.txt"));
    const int32_t f4 = NumOf(QStringLiteral("f04.txt"));
    const int32_t f5 = NumOf(QStringLiteral("f05.txt"));
    QSignalSpy downs(&grid, &TavraFileViewPanel::MouseDown);
    QSignalSpy contextual(&grid, &TavraFileViewPanel::ContextualMouseDown);
    // Sends the context menu event directly, without a right button press, and returns whether the
    // grid accepted it.
    const auto contextPress = [this](const QPoint& at) {
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, grid.mapToGlobal(at));
        QApplication::sendEvent(&grid, &event);
        return event.isAccepted();
    };

    // Left, contextual, left on one folder within 0.2 s: the folder opens at neither left press.
    const QPoint at = PointsOf(d1).image;
    QTest::mouseClick(&grid, Qt::LeftButton, Qt::NoModifier, at);
    clock.AdvanceMs(100);
    EXPECT_TRUE(contextPress(at));
    EXPECT_FALSE(grid.PressRecorded());
    clock.AdvanceMs(100);
    // Same point, 0.2 s after the first left press: this would open d1 if the contextual press had
    // not emptied the record.
    QTest::mouseClick(&grid, Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_EQ(viewer->Folder(), folder);
    EXPECT_EQ(Selected(), std::vector<int32_t>{d1});
    ASSERT_EQ(contextual.count(), 1);
    EXPECT_EQ(contextual.at(0), QVariantList({at.x(), at.y(), d1}));
    EXPECT_EQ(downs.count(), 2) << "the contextual press is not a left press";

    // On a name it arms no rename, and it drops one a left press armed.
    Click(PointsOf(f3).name);
    ASSERT_NE(grid.Launcher(), nullptr);
    contextPress(PointsOf(f3).name);
    EXPECT_EQ(grid.Launcher(), nullptr);

    struct ContextCase {
        const char* what;
        std::vector<int32_t> before;
        QPoint at;
        std::vector<int32_t> after;
    };
    const std::vector<ContextCase> cases = {
        {"a selected item keeps the group", {f3, f4}, PointsOf(f4).image, {f3, f4}},
        {"an unselected item is selected alone", {f3, f4}, PointsOf(f5).image, {f5}},
        {"beside the items clears", {f3, f4}, PointsOf(f5).blank, {}},
    };
    // Each case sets its own selection first, so the order does not matter. The blank spot of f05
    // counts as background although it lies inside the cell, and clears the group.
    for (const ContextCase& c : cases) {
        SCOPED_TRACE(c.what);
        folder->SelectNone();
        for (const int32_t n : c.before) folder->SetSelect(n, true);
        clock.AdvanceMs(1000);
        EXPECT_TRUE(contextPress(c.at));
        EXPECT_EQ(Selected(), c.after);
        EXPECT_EQ(viewer->Folder(), folder);
        EXPECT_EQ(grid.PressState(), 0) << "no drag or band follows";
    }
}
