// The folder window's tab events and drops on real windows (made by the window factory and kept
// by the viewer registry): tabs added and closed through the bar, reorders, a tab torn off into
// the other window or into a new one, and files dragged out of one window's grid onto the other
// window's tabs and folder tree.
#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <QPointer>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "controls/FolderViewerTabBar.h"
#include "controls/FolderViewerTabItem.h"
#include "controls/KiriTabDragging.h"
#include "folderwindow/WinTabFolderView.h"
#include "framework/InputState.h"
#include "model/TavraPickUpFolder.h"
#include "panels/FolderViewerDirTree.h"
#include "panels/KiriFolderTreeListItem.h"
#include "model/TavraFileView.h"
#include "panels/TavraFileViewPanel.h"
#include "platform/WindowOrder.h"
#include "support/FakeVolumes.h"
#include "support/MessageRecorder.h"
#include "viewers/ViewerStatusTable.h"
#include "viewers/ViewersTestSupport.h"
#include "framework/Hook.h"

namespace {

// Fixture for the tab and drop tests. The window factory is swapped in the constructor and put
// back in the destructor, not in SetUp and TearDown, so WinTabFolderDropTest can define its own
// SetUp without having to call this one.
class WinTabFolderTabsTest : public ::testing::Test {
protected:
    WinTabFolderTabsTest() {
        // Installing an empty factory hands back the one in force, which is kept for the
        // destructor; InstallFactory then puts the folder window's factory in its place.
        m_previous = ViewerWindowFactory::Install({});
        WinTabFolderView::InstallFactory();
    }
    ~WinTabFolderTabsTest() override {
        // Order matters: the viewers close first, then the pending deferred deletes are delivered,
        // then the old factory returns. The sandbox box is a member, so its folders still exist
        // while the windows go away.
        ViewerSandbox::CloseAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ViewerWindowFactory::Install(std::move(m_previous));
    }

    TavraFolderPtr FolderAt(const QString& relative) {
        // The folder is made only when missing, so a test may ask for the same path again, as the
        // reordering cases do with a, b and c on each pass.
        if (!box.Item(relative).Exists()) box.MakeFolder(relative);
        return TavraFolderMng::NewTavraFolderForMainView(box.Item(relative));
    }
    // A shown window with one tab per folder, in order, the first current.
    ViewerInterfacePtr OpenWindow(const std::vector<TavraFolderPtr>& folders) {
        const ViewerInterfacePtr viewer = ViewerInterface::New();
        // The first folder opens in the tab the new window already has and each later one adds a
        // tab, so three folders give three stacks in the order given.
        for (size_t i = 0; i < folders.size(); ++i) {
            if (i == 0)
                viewer->Open(folders[i]);
            else
                viewer->OpenTab(folders[i]);
        }
        // Adding tabs may leave a later one current. The table is set back to its first stack, and
        // the redraw then brings the bar and the panels into line with it.
        viewer->Status()->StatusTable()->ChangeStack(0);
        viewer->Redraw();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(Window(viewer)));
        return viewer;
    }
    static WinTabFolderView* Window(const ViewerInterfacePtr& viewer) {
        return dynamic_cast<WinTabFolderView*>(viewer->ViewerWindow());
    }
    // Returns the live bar after painting it and settling its tabs, so that the Left and Width
    // read from a tab are its final ones. Take it again after a change to the table before working
    // out a click point.
    static FolderViewerTabBar& Bar(const ViewerInterfacePtr& viewer) {
        FolderViewerTabBar& bar = *Window(viewer)->MTabbar();
        bar.Paint();
        bar.SettleTabs();
        return bar;
    }
    static ViewerStatusTablePtr Table(const ViewerInterfacePtr& viewer) { return viewer->Status()->StatusTable(); }
    // A point in the bar's own coordinates. Only Left is added, as the tabs are taken to start at
    // the bar's top: a tab with Left 100, Width 80 and Height 22 gives (140, 11). The index is not
    // checked.
    static QPoint TabMiddle(FolderViewerTabBar& bar, int32_t index) {
        const KiriTabItem* tab = bar.GetTabArr()[size_t(index)];
        return QPoint(tab->Left + tab->Width / 2, tab->Height / 2);
    }
    // The bar mirrors the table: one tab per stack, each on its stack's folder, the same current.
    static void ExpectBarMirrorsTable(const ViewerInterfacePtr& viewer) {
        const ViewerStatusTablePtr table = Table(viewer);
        FolderViewerTabBar& bar = Bar(viewer);
        // The counts must agree before the loop below, which indexes the bar's tabs by the table's
        // count. A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_EQ(bar.TabCount(), table->StackCount());
        EXPECT_EQ(bar.CrIndex(), table->CrIndex());
        const std::vector<KiriTabItem*> tabs = bar.GetTabArr();
        for (int32_t i = 0; i < table->StackCount(); ++i) {
            const auto* tab = dynamic_cast<FolderViewerTabItem*>(tabs[size_t(i)]);
            ASSERT_NE(tab, nullptr);
            EXPECT_EQ(tab->TargetTvF, table->GetAt(i)->CrStatus()->Folder) << "tab " << i;
        }
    }
    // The close box is measured from the tab's left edge, so the tab's Left is added to reach bar
    // coordinates. With Left 100 and a box at Left 6, Width 12, the click lands at x = 112.
    static void ClickCloseBox(FolderViewerTabBar& bar, int32_t index) {
        KiriTabItem* tab = bar.GetTabArr()[size_t(index)];
        const Coodinates::sRect box = tab->AreaCloseBox();
        QTest::mouseClick(&bar, Qt::LeftButton, {},
                          QPoint(tab->Left + box.Left + box.Width / 2, box.Top + box.Height / 2));
    }

    // Holds the mouse buttons and pointer position that the tear-off test sets by hand, in place
    // of the real ones.
    ScopedFakeInputState input;
    ViewerXdgSandbox box;

private:
    ViewerWindowFactory::Factory m_previous;
};

// The window's first refresh opens the bar, sets its first tab on the folder and draws the bar
// once, with that folder: the tab is not drawn before it has its folder.
TEST_F(WinTabFolderTabsTest, TheFirstRefreshDrawsTheBarOnceWithTheTabOnItsFolder) {
    const TavraFolderPtr folder = FolderAt(QStringLiteral("first"));
    const ViewerInterfacePtr viewer = ViewerInterface::New();
    viewer->Open(folder);
    // Taken straight from the window and not through Bar(), which paints: that extra drawing would
    // be counted in BarPicturesMade and spoil the check for exactly one.
    FolderViewerTabBar& bar = *Window(viewer)->MTabbar();
    ASSERT_TRUE(bar.IsOpen());
    EXPECT_EQ(bar.BarPicturesMade(), 1);
    ASSERT_NE(bar.LastPicture(), nullptr);
    EXPECT_EQ(bar.LastPicture()->Width(), bar.width());
    ASSERT_EQ(bar.TabCount(), 1);
    const auto* tab = dynamic_cast<FolderViewerTabItem*>(bar.GetTabArr()[0]);
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(tab->TargetTvF, folder);
    // The one drawing is the one the bar makes again of the same state.
    const QImage drawn = bar.LastPicture()->Image().copy();
    // The earlier image was taken with copy(), which owns its pixels, so this repaint cannot alter
    // it and the comparison is between two separate drawings.
    bar.Paint();
    EXPECT_EQ(bar.LastPicture()->Image(), drawn);
}

TEST_F(WinTabFolderTabsTest, TheBarAddsATabOnHomeAndClosesAnyButTheOnlyOne) {
    const ViewerInterfacePtr viewer = OpenWindow({FolderAt("a"), FolderAt("b")});
    FolderViewerTabBar& bar = Bar(viewer);
    ASSERT_FALSE(bar.SysTabs().empty());
    // The first system tab is the button that adds a tab. Clicking it takes the table from two
    // stacks to three, with the new one at index 2 current and opened on the sandbox's home
    // folder.
    const KiriTabItem* add = bar.SysTabs()[0];
    QTest::mouseClick(&bar, Qt::LeftButton, {}, QPoint(add->Left + add->Width / 2, add->Height / 2));

    ASSERT_EQ(Table(viewer)->StackCount(), 3);
    EXPECT_EQ(Table(viewer)->CrIndex(), 2);
    EXPECT_EQ(viewer->Folder()->GetFolderItem(), box.Home());
    ExpectBarMirrorsTable(viewer);

    // The first tab closed while the third is current: the same page stays current, now second.
    const ViewerStatusStackPtr current = Table(viewer)->GetAt(2);
    // The stacks are held by pointer before the close, because their indexes shift: closing index
    // 0 moves this one from 1 to 0 and the current one from 2 to 1.
    const ViewerStatusStackPtr second = Table(viewer)->GetAt(1);
    ClickCloseBox(Bar(viewer), 0);
    ASSERT_EQ(Table(viewer)->StackCount(), 2);
    EXPECT_EQ(Table(viewer)->GetAt(0), second);
    EXPECT_EQ(Table(viewer)->GetAt(1), current);
    EXPECT_EQ(Table(viewer)->CrIndex(), 1);
    ExpectBarMirrorsTable(viewer);

    ClickCloseBox(Bar(viewer), 0);
    ASSERT_EQ(Table(viewer)->StackCount(), 1);
    EXPECT_EQ(Table(viewer)->GetAt(0), current);

    // The only tab: the close box and the handler itself refuse, and the window stays open.
    MessageRecorder messages;
    ClickCloseBox(Bar(viewer), 0);
    // The handler is also called directly, so the refusal is proved in the handler and not just in
    // what the bar does with a click. A result of true means the tab must stay.
    KiriTabItem* only = Bar(viewer).GetTabArr()[0];
    EXPECT_TRUE(Window(viewer)->MTabbar_TabRemoving(&Bar(viewer), only, 0)) << "the bar keeps the tab";
    EXPECT_EQ(Table(viewer)->StackCount(), 1);
    EXPECT_EQ(Table(viewer)->GetAt(0), current);
    EXPECT_EQ(Bar(viewer).TabCount(), 1);
    EXPECT_FALSE(viewer->IsClosed());
    EXPECT_TRUE(Window(viewer)->isVisible());
    EXPECT_TRUE(messages.Requests().empty());
}

TEST_F(WinTabFolderTabsTest, ReorderingMovesTheStacksAndTheCurrentFollowsItsPage) {
    // In order, position i holds the old index of the stack expected there; currentAfter is where
    // the page that was current ends up. Moving 0 to 2 turns a, b, c into b, c, a, which is
    // written {1, 2, 0}, and a, current at 0, is then at 2.
    struct Case {
        const char* name;
        int32_t current;
        int32_t from;
        int32_t to;
        std::vector<int> order;
        int32_t currentAfter;
    };
    // The third case moves a tab that is not current across the one that is: with b current at 1,
    // moving c from 2 to 1 gives a, c, b, so the current index must become 2 although b itself was
    // not dragged.
    const Case cases[] = {
        {"the current first to the end", 0, 0, 2, {1, 2, 0}, 2},
        {"the last to the front, the first current", 0, 2, 0, {2, 0, 1}, 1},
        {"a later one before the current", 1, 2, 1, {0, 2, 1}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ViewerInterfacePtr viewer = OpenWindow({FolderAt("a"), FolderAt("b"), FolderAt("c")});
        // A copy of the stack pointers in their first order, against which the reordered table is
        // compared by identity, so a stack rebuilt on the same folder would fail.
        const std::vector<ViewerStatusStackPtr> before = Table(viewer)->GetStackArr();
        Bar(viewer).ChangeTab(c.current);
        ASSERT_EQ(Table(viewer)->CrIndex(), c.current) << "the bar's selection reaches the table";

        Bar(viewer).TabReorder(c.from, c.to);

        std::vector<ViewerStatusStackPtr> expected;
        for (int i : c.order) expected.push_back(before[size_t(i)]);
        EXPECT_EQ(Table(viewer)->GetStackArr(), expected);
        EXPECT_EQ(Table(viewer)->CrIndex(), c.currentAfter);
        ExpectBarMirrorsTable(viewer);
        // Each case works on a window of its own. If an ASSERT ends the test before this line, the
        // fixture's destructor closes the window instead.
        viewer->Close();
    }
}

// Finds the window that carries a torn-off tab by searching the visible top-level widgets; null
// when no tab is being carried. Hidden ones are passed over, so a finished drag still waiting for
// deletion does not count.
KiriTabDragging* TabsOpenDragWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<KiriTabDragging*>(w); d && d->isVisible()) return d;
    return nullptr;
}

// The only tab dragged with the mouse out of one window and released over the other window's
// second tab: its whole history lands there, current, and the window it left closes.
TEST_F(WinTabFolderTabsTest, TheOnlyTabTornIntoTheOtherWindowTakesItsHistoryAndClosesItsWindow) {
    WindowOrder::Install();
    const ViewerInterfacePtr source = OpenWindow({FolderAt("a")});
    source->Open(FolderAt("a/deeper"));
    // Going back leaves two history entries with the first current. The move must therefore keep a
    // forward entry as well as the position, which a stack made anew from the shown folder would
    // lose.
    source->History_Back();
    const ViewerStatusStackPtr moving = Table(source)->GetAt(0);
    ASSERT_EQ(moving->Count(), 2);
    const ViewerInterfacePtr target = OpenWindow({FolderAt("b"), FolderAt("c")});
    const std::vector<ViewerStatusStackPtr> kept = Table(target)->GetStackArr();
    // The windows are set well apart vertically, so that a pointer over one tab bar is not also
    // over the other.
    Window(source)->move(40, 40);
    Window(target)->move(300, 420);
    WindowOrder::BringToFront(Window(source));
    // Becomes null if the window is deleted, so the check at the end holds whether the closed
    // window is already gone or only hidden.
    QPointer<WinTabFolderView> sourceWindow(Window(source));

    FolderViewerTabBar& from = Bar(source);
    FolderViewerTabBar& onto = Bar(target);
    const QPoint grip = TabMiddle(from, 0);
    // The faked buttons and pointer are set ahead of each Qt event, so that code asking the input
    // state and code reading the event see the same drag.
    input.SetMouseButtons(Qt::LeftButton);
    input.SetPointerPosition(from.mapToGlobal(grip));
    QTest::mousePress(&from, Qt::LeftButton, {}, grip);
    const QPoint away = grip + QPoint(12, 3);
    input.SetPointerPosition(from.mapToGlobal(away));
    // Built by hand to state that the left button is held during the move. The changed button is
    // NoButton, since a move presses and releases nothing.
    QMouseEvent drag(QEvent::MouseMove, QPointF(away), QPointF(from.mapToGlobal(away)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&from, &drag);
    KiriTabDragging* carried = TabsOpenDragWindow();
    ASSERT_NE(carried, nullptr);
    // The carrying window may be deleted as soon as the button is released, so it is watched
    // through a QPointer before it is used again.
    QPointer<KiriTabDragging> guard(carried);
    // The pointer reaches the other window, which comes to the front under it.
    WindowOrder::BringToFront(Window(target));
    input.SetPointerPosition(onto.mapToGlobal(TabMiddle(onto, 1)));
    // The timer's action is called directly, so the test does not wait for a tick to let the
    // carried tab notice the bar under the pointer.
    carried->TimerCheckCursor_Action();
    input.SetMouseButtons(Qt::NoButton);
    QTest::mouseRelease(&from, Qt::LeftButton, {}, away);
    // If the release did not already end the drag, one more tick with no button held does; if the
    // carrying window is gone there is nothing left to call.
    if (guard) carried->TimerCheckCursor_Action();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    EXPECT_TRUE(source->IsClosed());
    EXPECT_TRUE(sourceWindow.isNull() || !sourceWindow->isVisible());
    ASSERT_EQ(FolderViewerMng::ViewerMng_CountViewer(), 1);
    EXPECT_EQ(FolderViewerMng::ViewerMng_GetViewerAtIndex(0), target);
    // Released over the middle of the second tab, the stack is inserted at index 1 and pushes the
    // former second tab to index 2.
    const std::vector<ViewerStatusStackPtr> expected{kept[0], moving, kept[1]};
    EXPECT_EQ(Table(target)->GetStackArr(), expected);
    EXPECT_EQ(Table(target)->CrIndex(), 1);
    EXPECT_EQ(moving->Count(), 2) << "back and forward history";
    EXPECT_EQ(moving->CrIndex(), 0);
    EXPECT_EQ(target->Folder()->GetFolderItem(), box.Item(QStringLiteral("a")));
    ExpectBarMirrorsTable(target);
}

TEST_F(WinTabFolderTabsTest, ATabTornOntoNoBarOpensANewWindowAndANamelessTearOffMakesNothing) {
    const ViewerInterfacePtr source = OpenWindow({FolderAt("a"), FolderAt("b")});
    const ViewerStatusStackPtr staying = Table(source)->GetAt(0);
    const ViewerStatusStackPtr moving = Table(source)->GetAt(1);

    // An index that names no stack, and a bar whose window no viewer owns: nothing is made or
    // moved (the new viewer would have stayed registered with its window unshown).
    WinTabFolderView* window = Window(source);
    window->MTabbar_TabTearoff(&Bar(source), nullptr, 5, nullptr, 0);
    // The plain widget is declared before the bar that is its child, so the bar is destroyed
    // first. In the other order the parent would delete a child that lives on the stack.
    QWidget loose;
    FolderViewerTabBar looseBar(&loose);
    looseBar.Event_Open();
    // The tab and its index 1 are both real here, so the bar without a viewer is the sole reason
    // for nothing to move.
    window->MTabbar_TabTearoff(&Bar(source), Bar(source).GetTabArr()[1], 1, &looseBar, 0);
    EXPECT_EQ(FolderViewerMng::ViewerMng_CountViewer(), 1);
    EXPECT_EQ(Table(source)->StackCount(), 2);

    // This goes through the bar, with no target bar: the second stack itself, not a copy, moves to
    // a new viewer, leaving one stack in each window.
    Bar(source).TabTearoff(1, nullptr, 0);

    ASSERT_EQ(FolderViewerMng::ViewerMng_CountViewer(), 2);
    const ViewerInterfacePtr made = FolderViewerMng::ViewerMng_GetViewerAtIndex(1);
    ASSERT_NE(made, source);
    ASSERT_EQ(Table(made)->StackCount(), 1);
    EXPECT_EQ(Table(made)->GetAt(0), moving);
    EXPECT_TRUE(Window(made)->isVisible());
    ExpectBarMirrorsTable(made);
    ASSERT_EQ(Table(source)->StackCount(), 1);
    EXPECT_EQ(Table(source)->GetAt(0), staying);
    EXPECT_FALSE(source->IsClosed());
    ExpectBarMirrorsTable(source);
}

// Files dragged out of one window's grid and dropped, as the window system delivers a drop, on the
// other window's tabs and folder tree.
class WinTabFolderDropTest : public WinTabFolderTabsTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(volumes->IsValid());
        // The first volume's root is pointed at the sandbox before either window opens, so the
        // folder trees show boot with src and dest inside it.
        volumes->EditVolumes()[0].root = box.MakeFolder(QStringLiteral("boot"));
        box.MakeFolder(QStringLiteral("boot/dest"));
        pickup = TavraPickUpFolder::ForFile(box.Item(QStringLiteral("boot/mine.pickup")));
        ASSERT_NE(pickup, nullptr);
        source = OpenWindow({FolderAt("boot/src")});
        // DropOnTab relies on this order: tab 0 is the ordinary folder dest and tab 1 is the
        // pickup.
        target = OpenWindow({FolderAt("boot/dest"), pickup});
    }
    // Puts every case on the same footing: a move has emptied src and a copy has filled dest.
    // Clearing dest also keeps a leftover from raising a replace question. The folder is updated
    // before the redraw so that the grid lists the new files.
    void MakeSources() {
        box.MakeFile(QStringLiteral("boot/src/a.jpg"), QByteArrayLiteral("A"));
        box.MakeFile(QStringLiteral("boot/src/b.jpg"), QByteArrayLiteral("B"));
        box.Remove(QStringLiteral("boot/dest/a.jpg"));
        box.Remove(QStringLiteral("boot/dest/b.jpg"));
        source->Folder()->Update();
        source->Redraw(true);
    }
    // Selects both files in the source grid and drags them out; drop receives the drag's data.
    void DragOutOfTheGrid(const std::function<void(const QMimeData*)>& drop) {
        const TavraFolderPtr folder = source->Folder();
        int32_t first = 0;
        folder->SelectNone();
        // Items are numbered from 1, which leaves 0 free to mean that neither file was found.
        for (int32_t n = 1; n <= folder->Count(); ++n) {
            const QString name = folder->GetContentsAtNum(n)->GetFolderItem().Name();
            if (name != QStringLiteral("a.jpg") && name != QStringLiteral("b.jpg")) continue;
            folder->SetSelect(n, true);
            if (first == 0) first = n;
        }
        ASSERT_GT(first, 0);
        TavraFileViewPanel* grid = Window(source)->MPanelM();
        grid->Redraw();
        const std::shared_ptr<TavraFileView> cell = grid->ItemViews(first);
        ASSERT_NE(cell, nullptr);
        QPoint on;
        for (int32_t y = 0; y < cell->Height && on.isNull(); ++y)
            for (int32_t x = 0; x < cell->Width; ++x)
                if (cell->IsPointSelectable(x, y) && !cell->IsPointNameEdit(x, y)) {
                    // The scan runs in the cell's coordinates, so the cell's corner is added to
                    // get a point in the grid. Points in the name's edit area are skipped. The
                    // break leaves just the inner loop; the outer one stops because the point is
                    // no longer null.
                    on = QPoint(cell->Left + x, cell->Top + y);
                    break;
                }
        ASSERT_FALSE(on.isNull());
        int drags = 0;
        {
            // Replaces the start of the real drag: the drop runs inside the mouse handling, while
            // the drag's data still exists. MoveAction is returned in every case, even those where
            // the sources must remain, so the grid may not remove files because of this result.
            ScopedHook<&TavraFileViewPanel::SetDragStarter> starter([&](QDrag& drag) {
                ++drags;
                drop(drag.mimeData());
                return Qt::MoveAction;
            });
            grid->Event_MouseDown(on.x(), on.y());
            grid->Event_MouseDrag(on.x() + 12, on.y() + 12);
            grid->Event_MouseUp(on.x() + 12, on.y() + 12);
        }
        // Shows that the mouse moves started one drag and no more, so the results checked
        // afterwards come from a single drop.
        EXPECT_EQ(drags, 1);
    }
    // Enter, move and drop at the point, offering only the action.
    static void DeliverDrop(QWidget* on, const QPoint& at, const QMimeData* data, Qt::DropAction action) {
        // All three events are sent whether or not the one before was accepted, so the widget has
        // to turn away unsuitable data in its drop handling too.
        QDragEnterEvent enter(at, action, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(on, &enter);
        QDragMoveEvent move(at, action, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(on, &move);
        QDropEvent drop(QPointF(at), action, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(on, &drop);
    }
    void DropOnTab(int32_t index, const QMimeData* data, Qt::DropAction action) {
        FolderViewerTabBar& bar = Bar(target);
        DeliverDrop(&bar, TabMiddle(bar, index), data, action);
    }
    void DropOnTreeRow(const QString& relative, const QMimeData* data, Qt::DropAction action) {
        FolderViewerDirTree* tree = Window(target)->MDirList();
        const int32_t row = TreeRowOf(relative);
        ASSERT_GE(row, 0) << "no tree row for " << relative.toStdString();
        // visualRect gives viewport coordinates, and item views take their drag events on the
        // viewport, so the events go there and not to the tree itself.
        DeliverDrop(tree->viewport(), tree->visualRect(tree->IndexAtRow(row)).center(), data, action);
    }
    // The target's tree row of the folder, its top row expanded; -1 when it has none.
    int32_t TreeRowOf(const QString& relative) {
        FolderViewerDirTree* tree = Window(target)->MDirList();
        // Opens just the top row, which is enough for boot/src and boot/dest. A folder deeper down
        // is found only if its parent row is already open.
        tree->expand(tree->IndexAtRow(0));
        for (int32_t i = 0; i < tree->ListCount(); ++i) {
            const auto item = std::dynamic_pointer_cast<KiriFolderTreeListItem>(tree->GetItemForRow(i));
            if (item && item->GetFolderItem() == box.Item(relative)) return i;
        }
        return -1;
    }
    bool Has(const char* relative) const { return box.Item(QString::fromUtf8(relative)).Exists(); }
    bool PickupHolds(const char* relative) const {
        // Compares whole items, not names, so it holds only when the pickup refers to the file at
        // its place in src.
        for (int32_t n = 1; n <= pickup->Count(); ++n)
            if (pickup->GetContentsAtNum(n)->GetFolderItem() == box.Item(QString::fromUtf8(relative))) return true;
        return false;
    }

    ScopedFakeVolumes volumes;
    TavraPickUpFolderPtr pickup;
    ViewerInterfacePtr source;
    ViewerInterfacePtr target;
};

TEST_F(WinTabFolderDropTest, GridFilesDroppedOnATabOrATreeRowGoWhereTheFolderSays) {
    struct Case {
        const char* name;
        std::function<void(const QMimeData*)> drop;
        bool inDest;
        bool inSource;
        bool inPickup;
    };
    // The pickup case offers a move yet expects the files to stay in src, since a pickup only
    // refers to them. The other cases differ by the offered action or by the target.
    const Case cases[] = {
        {"the pickup's tab adds them", [this](const QMimeData* d) { DropOnTab(1, d, Qt::MoveAction); }, false,
         true, true},
        {"the folder's tab moves them", [this](const QMimeData* d) { DropOnTab(0, d, Qt::MoveAction); }, true,
         false, false},
        {"the folder's tab with the copy action copies",
         [this](const QMimeData* d) { DropOnTab(0, d, Qt::CopyAction); }, true, true, false},
        {"a tree row moves them",
         [this](const QMimeData* d) { DropOnTreeRow(QStringLiteral("boot/dest"), d, Qt::MoveAction); }, true,
         false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakeSources();
        // Every case starts with dest as the current tab, and the redraw brings the bar and the
        // tree to it before anything is dropped.
        Table(target)->ChangeStack(0);
        target->Redraw();
        MessageRecorder messages;
        DragOutOfTheGrid(c.drop);
        for (const char* name : {"a.jpg", "b.jpg"}) {
            SCOPED_TRACE(name);
            EXPECT_EQ(Has((QByteArray("boot/dest/") + name).constData()), c.inDest);
            EXPECT_EQ(Has((QByteArray("boot/src/") + name).constData()), c.inSource);
            EXPECT_EQ(PickupHolds((QByteArray("boot/src/") + name).constData()), c.inPickup);
        }
        if (c.inDest) {
            // Reads the content too, as an empty file of the right name would satisfy the checks
            // above.
            EXPECT_EQ(box.Read(QStringLiteral("boot/dest/a.jpg")), QByteArrayLiteral("A"));
        }
        EXPECT_TRUE(messages.Requests().empty());
        while (pickup->Count() > 0) pickup->RemoveFromPickupByNum(1);
    }
}

// A drag that passed over the tree, whether it left it, was dropped on nothing the tree takes, or
// ended with the user refusing to replace a file there, leaves the tree on the page's folder; a
// click on the row it passed over then opens that folder.
TEST_F(WinTabFolderDropTest, TheTreeShowsThePagesFolderAgainWhenADragOverItEnds) {
    // Two files share a name but not their content: dropping one on src must raise the replace
    // question, and reading both afterwards shows that neither was moved or overwritten.
    box.MakeFile(QStringLiteral("boot/src/a.jpg"), QByteArrayLiteral("theirs"));
    box.MakeFile(QStringLiteral("away/a.jpg"), QByteArrayLiteral("mine"));
    QMimeData web;
    web.setUrls({QUrl(QStringLiteral("http://127.0.0.1/a.jpg"))});
    QMimeData file;
    file.setUrls({QUrl::fromLocalFile(box.Path(QStringLiteral("away/a.jpg")))});
    enum class End { Leave, Drop };
    struct Case {
        const char* name;
        const QMimeData* data;
        End end;
        // The number of messages expected. Only the local file, once dropped, reaches the replace
        // question; leaving and the web address must stay silent.
        size_t questions;
    };
    const Case cases[] = {
        {"the drag leaves", &file, End::Leave, 0},
        {"a web address is dropped", &web, End::Drop, 0},
        {"the replace question is cancelled", &file, End::Drop, 1},
    };
    WinTabFolderView* window = Window(target);
    FolderViewerDirTree* tree = window->MDirList();
    const FolderItem dest = box.Item(QStringLiteral("boot/dest"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        target->Redraw();
        ASSERT_EQ(tree->GetFolderItem(), dest);
        const int32_t row = TreeRowOf(QStringLiteral("boot/src"));
        ASSERT_GE(row, 0);
        const QPoint at = tree->visualRect(tree->IndexAtRow(row)).center();
        MessageRecorder messages;
        // The recorder gives this button title as its reply, so the question is turned down. In
        // the cases without a question it goes unused.
        messages.answer = QStringLiteral("キャンセル");
        QDragEnterEvent enter(at, Qt::MoveAction, c.data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(tree->viewport(), &enter);
        QDragMoveEvent move(at, Qt::MoveAction, c.data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(tree->viewport(), &move);
        // Hovering has moved the tree's own row away from the page's folder. Without this check
        // the later ones could pass merely because the drag never touched the tree.
        ASSERT_EQ(tree->ListIndex(), row) << "the row under the drag is highlighted";
        if (c.end == End::Leave) {
            QDragLeaveEvent leave;
            QCoreApplication::sendEvent(tree->viewport(), &leave);
        } else {
            QDropEvent drop(QPointF(at), Qt::MoveAction, c.data, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(tree->viewport(), &drop);
        }
        EXPECT_EQ(messages.Requests().size(), c.questions);
        // Checked apart from the viewer's folder, because the tree can be left on the hovered row
        // while the page itself has not changed.
        EXPECT_EQ(tree->GetFolderItem(), dest);
        EXPECT_EQ(target->Folder()->GetFolderItem(), dest);
        EXPECT_EQ(box.Read(QStringLiteral("boot/src/a.jpg")), QByteArrayLiteral("theirs"));
        EXPECT_EQ(box.Read(QStringLiteral("away/a.jpg")), QByteArrayLiteral("mine"));

        // Choosing the row stands for the click. It can count as a change only if the end of the
        // drag took the tree off this row; left there, the tree would have nothing new to report.
        tree->SetListIndex(row);
        EXPECT_EQ(target->Folder()->GetFolderItem(), box.Item(QStringLiteral("boot/src"))) << "the click opens it";
        // Steps the page's history back to dest after the click opened src; the redraw at the
        // start of the next case then shows it.
        Table(target)->CrStack()->Back();
    }
}

TEST_F(WinTabFolderDropTest, AWebAddressDroppedOnATabOrATreeRowDoesNothing) {
    MakeSources();
    QMimeData data;
    // The addresses end in names the sandbox also uses, a.jpg and boot/src, so they must be
    // refused for not being local files and not for naming something unknown.
    data.setUrls({QUrl(QStringLiteral("http://127.0.0.1/a.jpg")), QUrl(QStringLiteral("https://127.0.0.1/boot/src"))});
    MessageRecorder messages;
    DropOnTab(1, &data, Qt::MoveAction);
    DropOnTab(0, &data, Qt::MoveAction);
    DropOnTreeRow(QStringLiteral("boot/dest"), &data, Qt::MoveAction);
    EXPECT_EQ(pickup->Count(), 0);
    EXPECT_TRUE(Has("boot/src/a.jpg"));
    EXPECT_FALSE(Has("boot/dest/a.jpg"));
    // An empty dest also rules out a file saved under some other name, such as a link made from
    // the address, which the check for a.jpg would miss.
    EXPECT_TRUE(box.Item(QStringLiteral("boot/dest")).Children().empty());
    EXPECT_TRUE(messages.Requests().empty());
}

}  // namespace
