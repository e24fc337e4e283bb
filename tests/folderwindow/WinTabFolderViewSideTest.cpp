// The folder window's tool bar, side bar, separator and grid events, on a real window made by its
// factory and bound to a viewer on sandbox folders: buttons and separators driven by QTest, the
// tree's and the list's events raised as their controls raise them.
#include "folderwindow/WinTabFolderView.h"

#include <QContextMenuEvent>
#include <QLabel>
#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "controls/RoundedEditFieldBG.h"
#include "folderwindow/FolderViewerSep.h"
#include "folderwindow/FolderWindowPicButtons.h"
#include "model/TavraFileView.h"
#include "model/TavraFolder.h"
#include "panels/FolderViewerDirTree.h"
#include "panels/KiriFolderTreeListItem.h"
#include "panels/SideFilePreview.h"
#include "panels/TavraFileViewPanel.h"
#include "panels/TavraFolderListbox.h"
#include "panels/TavraSingleViewPanel.h"
#include "style/FolderViewerItemContext.h"
#include "style/FolderViewerToolBar.h"
#include "viewers/FolderViewerSpotlightInput.h"
#include "viewers/ViewerOptionalFuncsInterface.h"
#include "viewers/ViewersTestSupport.h"

namespace {

void SideSettle() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

class WinTabFolderViewSideTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous = ViewerWindowFactory::Install({});
        WinTabFolderView::InstallFactory();
        folder = box.FolderOf(QStringLiteral("d"), 6);
        viewer = ViewerInterface::New();
        window = dynamic_cast<WinTabFolderView*>(viewer->ViewerWindow());
        ASSERT_TRUE(window);
        status = viewer->Status();
        status->ContainerWidth = 573;
        status->ContainerHeight = 470;
        status->SidebarVisible = true;
        status->SidebarWidth = 150;
        ASSERT_TRUE(viewer->Open(folder));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        SideSettle();
        ASSERT_EQ(window->Surface()->height(), 470);  // the designed area, below the menu bar
    }
    void TearDown() override {
        ViewerSandbox::CloseAll();
        SideSettle();
        ViewerWindowFactory::Install(std::move(previous));
    }

    ViewerStatusStackPtr Tab() const { return status->StatusTable()->CrStack(); }
    ViewerStatusPtr Page() const { return status->GetStatus(); }
    // Drags the separator so that its top-left corner lands on the window point.
    // Points are in the designed area (the surface below the menu bar).
    void DragSepTo(FolderViewerSep* sep, const QPoint& windowPoint, bool release = true) {
        const QPoint grab(sep->width() / 2, sep->height() / 2);
        QTest::mousePress(sep, Qt::LeftButton, {}, grab);
        QTest::mouseMove(sep, sep->mapFrom(window->Surface(), windowPoint) + grab);
        if (release) QTest::mouseRelease(sep, Qt::LeftButton, {}, sep->mapFrom(window->Surface(), windowPoint) + grab);
        SideSettle();
    }
    int SepLeft(FolderViewerSep* sep) const { return sep->mapTo(window->Surface(), QPoint(0, 0)).x(); }

    ViewerXdgSandbox box;
    ViewerWindowFactory::Factory previous;
    TavraFolderPtr folder;
    ViewerInterfacePtr viewer;
    ViewerWindowStatusPtr status;
    WinTabFolderView* window = nullptr;
};

TEST_F(WinTabFolderViewSideTest, OpeningSetsUpTheToolBarSearchFieldAndModeButtons) {
    EXPECT_EQ(window->MToolbar()->MarginLeft, 257);
    EXPECT_EQ(window->MToolbar()->MarginRight, 165);
    EXPECT_EQ(window->SpotlightEFBG()->Field(), window->EFSpotlightInput());
    EXPECT_EQ(window->EFSpotlightInput()->parentWidget(), window->SpotlightEFBG());
    // The window, not the search field, takes the typed keys after the opening.
    EXPECT_EQ(window->focusWidget(), window);
    EXPECT_FALSE(window->EFSpotlightInput()->hasFocus());

    struct IconCase {
        QToolButton* button;
        bool pressed;
        QIcon icon;
    };
    const IconCase cases[] = {
        {window->BBViewModeM(), true, FolderWindowPicButtons::PicButtonMulti2()},
        {window->BBViewModeM(), false, FolderWindowPicButtons::PicButtonMulti()},
        {window->BBViewModeS(), true, FolderWindowPicButtons::PicButtonSingle2()},
        {window->BBViewModeS(), false, FolderWindowPicButtons::PicButtonSingle()},
    };
    for (const IconCase& c : cases) {
        c.button->setChecked(c.pressed);
        if (c.button == window->BBViewModeM())
            window->BBViewModeM_Open(c.button);
        else
            window->BBViewModeS_Open(c.button);
        EXPECT_EQ(c.button->icon().cacheKey(), c.icon.cacheKey()) << c.button->objectName().toStdString() << c.pressed;
    }
}

TEST_F(WinTabFolderViewSideTest, TheSearchFieldKeepsToTheRightEdgeAndToItsBackground) {
    RoundedEditField::FieldBG* background = window->SpotlightEFBG();
    QLineEdit* field = window->EFSpotlightInput();
    QLabel* label = window->StaticText3();
    ASSERT_TRUE(background->IsOpened());
    const auto gapRight = [this](QWidget* control) {
        return window->width() - control->mapTo(window, QPoint(control->width(), 0)).x();
    };
    const int backgroundGap = gapRight(background);
    const int labelGap = gapRight(label);
    const QRect onBackground(24, 4, background->width() - 40, 18);
    EXPECT_EQ(field->geometry(), onBackground);
    for (const int width : {800, 480, 573}) {
        SCOPED_TRACE(width);
        status->ContainerWidth = width;
        viewer->Redraw();
        SideSettle();
        ASSERT_EQ(window->width(), width);
        EXPECT_EQ(gapRight(background), backgroundGap);
        EXPECT_EQ(gapRight(label), labelGap);
        EXPECT_EQ(field->geometry(), onBackground);
    }
    // The field is locked to the background's four sides: a wider background widens the field
    // and nothing else moves it.
    background->resize(background->width() + 50, background->height());
    EXPECT_EQ(field->geometry(), QRect(24, 4, background->width() - 40, 18));
}

TEST_F(WinTabFolderViewSideTest, TheSideBarsControlsSpanItsWidth) {
    for (const int width : {150, 220, 180}) {
        SCOPED_TRACE(width);
        status->SidebarWidth = width;
        viewer->Redraw();
        SideSettle();
        QWidget* side = window->MSidebar();
        ASSERT_EQ(side->width(), width);
        EXPECT_EQ(window->MPreviewM()->width(), side->width());
        EXPECT_EQ(window->MPreviewS()->width(), side->width());
        EXPECT_GE(window->MDirList()->width(), side->width());
        EXPECT_GE(window->MSidebarSepV()->width(), side->width());
    }
}

TEST_F(WinTabFolderViewSideTest, TheKeyFocusFollowsTheShownPanelNotTheSearchField) {
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    window->MPanelM()->setFocus(Qt::MouseFocusReason);
    ASSERT_EQ(window->focusWidget(), window->MPanelM());
    struct FocusCase {
        bool single;
        QWidget* expected;
    };
    const FocusCase cases[] = {{true, window->MPanelS()}, {false, window->MPanelM()}, {true, window->MPanelS()}};
    for (const FocusCase& c : cases) {
        SCOPED_TRACE(c.single ? "single view" : "grid");
        ViewerOptionalFuncsInterface::ViewerOFI_SetViewType(viewer, c.single ? QStringLiteral("single") : QString());
        viewer->Redraw();
        SideSettle();
        ASSERT_FALSE(c.expected->isHidden());
        EXPECT_EQ(window->focusWidget(), c.expected);
        EXPECT_FALSE(window->EFSpotlightInput()->hasFocus());
    }
    // The scroll bar of one picture of six scrolls; back in the grid of six it is disabled, and
    // its focus goes to the grid.
    window->MScrollY()->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(window->focusWidget(), window->MScrollY());
    ViewerOptionalFuncsInterface::ViewerOFI_SetViewType(viewer, QString());
    viewer->Redraw();
    SideSettle();
    ASSERT_FALSE(window->MScrollY()->isEnabled());
    EXPECT_EQ(window->focusWidget(), window->MPanelM());
    // A switch while the folder tree has the focus leaves it there.
    window->MDirList()->setFocus(Qt::TabFocusReason);
    ViewerOptionalFuncsInterface::ViewerOFI_SetViewType(viewer, QStringLiteral("single"));
    viewer->Redraw();
    SideSettle();
    EXPECT_EQ(window->focusWidget(), window->MDirList());
}

TEST_F(WinTabFolderViewSideTest, BackLeavesTheSingleViewFirstThenMovesInTheHistory) {
    const TavraFolderPtr second = box.FolderOf(QStringLiteral("e"), 3);
    ASSERT_TRUE(viewer->Open(second));
    SideSettle();
    ASSERT_EQ(Tab()->Count(), 2);
    ASSERT_EQ(Tab()->CrIndex(), 1);

    QTest::mouseClick(window->BBViewModeS(), Qt::LeftButton);
    SideSettle();
    EXPECT_TRUE(Page()->SingleView);
    EXPECT_TRUE(window->BBViewModeS()->isChecked());
    EXPECT_FALSE(window->BBViewModeM()->isChecked());
    // Releasing the pressed button changes nothing.
    QTest::mouseClick(window->BBViewModeS(), Qt::LeftButton);
    SideSettle();
    EXPECT_TRUE(Page()->SingleView);

    // Back from one picture: the grid of the same page, history position kept.
    ASSERT_TRUE(window->MBack()->isEnabled());
    QTest::mouseClick(window->MBack(), Qt::LeftButton);
    SideSettle();
    EXPECT_FALSE(Page()->SingleView);
    EXPECT_EQ(Tab()->CrIndex(), 1);
    EXPECT_EQ(Page()->Folder, second);
    EXPECT_TRUE(window->BBViewModeM()->isChecked());

    QTest::mouseClick(window->MBack(), Qt::LeftButton);
    SideSettle();
    EXPECT_EQ(Tab()->CrIndex(), 0);
    EXPECT_EQ(Page()->Folder, folder);
    EXPECT_FALSE(window->MBack()->isEnabled());
    ASSERT_TRUE(window->MPrev()->isEnabled());

    QTest::mouseClick(window->MPrev(), Qt::LeftButton);
    SideSettle();
    EXPECT_EQ(Tab()->CrIndex(), 1);
    EXPECT_EQ(Page()->Folder, second);

    // The grid button leaves the single view; pressed again in the grid it does nothing.
    QTest::mouseClick(window->BBViewModeS(), Qt::LeftButton);
    SideSettle();
    ASSERT_TRUE(Page()->SingleView);
    QTest::mouseClick(window->BBViewModeM(), Qt::LeftButton);
    SideSettle();
    EXPECT_FALSE(Page()->SingleView);
    EXPECT_EQ(Tab()->Count(), 2);
}

TEST_F(WinTabFolderViewSideTest, TheSliderSetsThePageIconSizeAndTheLabelFollowsTheRefresh) {
    QSlider* slider = window->MIconSize();
    // The label keeps the form it is built with ("表示サイズ : 100") whatever the size.
    EXPECT_EQ(window->STSize()->text(), QStringLiteral("表示サイズ : 100"));
    slider->setValue(150);
    SideSettle();
    EXPECT_EQ(Page()->IconSize, 150);
    EXPECT_EQ(window->STSize()->text(), QStringLiteral("表示サイズ : 150"));

    // A page with another size: the refresh moves the slider, the page keeps its own size.
    const TavraFolderPtr second = box.FolderOf(QStringLiteral("e"), 2);
    ASSERT_TRUE(viewer->Open(second));
    Page()->IconSize = 200;
    viewer->Redraw();
    SideSettle();
    EXPECT_EQ(slider->value(), 200);
    EXPECT_EQ(Page()->IconSize, 200);
    EXPECT_EQ(window->STSize()->text(), QStringLiteral("表示サイズ : 200"));
    slider->setValue(512);
    SideSettle();
    EXPECT_EQ(window->STSize()->text(), QStringLiteral("表示サイズ : 512"));
    EXPECT_EQ(Tab()->GetStatusArr().front()->IconSize, 150);
}

TEST_F(WinTabFolderViewSideTest, TheSideSeparatorSetsTheWidthAndCollapsesBelowSeventy) {
    FolderViewerSep* sep = window->MSideSep();
    const int y = sep->mapTo(window->Surface(), QPoint(0, 0)).y();
    DragSepTo(sep, QPoint(180, y));
    EXPECT_TRUE(status->SidebarVisible);
    EXPECT_EQ(status->SidebarWidth, 180);
    EXPECT_EQ(window->MSidebar()->width(), 180);
    EXPECT_EQ(sep->mapTo(window->Surface(), QPoint(0, 0)).y(), y);  // it moves sideways only

    struct ReleaseCase {
        int left;
        bool visible;
        int width;
    };
    const ReleaseCase cases[] = {
        {69, false, 0},
        {70, true, 70},
        {600, true, 400},  // held at the right limit
        {10, false, 0},
        {250, true, 250},
    };
    for (const ReleaseCase& c : cases) {
        DragSepTo(sep, QPoint(c.left, y));
        EXPECT_EQ(status->SidebarVisible, c.visible) << c.left;
        EXPECT_EQ(status->SidebarWidth, c.width) << c.left;
        EXPECT_EQ(SepLeft(sep), c.width) << c.left;
        EXPECT_EQ(window->MSidebar()->isVisible(), c.visible) << c.left;
    }

    // Dragged out of a hidden side bar, the side bar shows during the drag.
    DragSepTo(sep, QPoint(20, y));
    ASSERT_FALSE(status->SidebarVisible);
    DragSepTo(sep, QPoint(120, y), false);
    EXPECT_TRUE(status->SidebarVisible);
    EXPECT_EQ(status->SidebarWidth, 120);
    QTest::mouseRelease(sep, Qt::LeftButton, {}, QPoint(6, 6));
    SideSettle();
    EXPECT_TRUE(status->SidebarVisible);
    EXPECT_EQ(status->SidebarWidth, 120);
}

TEST_F(WinTabFolderViewSideTest, TheSideBarSeparatorSizesThePreviewBoxWithinItsLimits) {
    FolderViewerSep* sep = window->MSidebarSepV();
    ASSERT_EQ(sep->height(), 12);
    const int x = sep->mapTo(window->Surface(), QPoint(0, 0)).x();
    DragSepTo(sep, QPoint(x + 30, 283));
    EXPECT_EQ(status->PreviewboxSize, 175);
    EXPECT_EQ(sep->mapTo(window->Surface(), QPoint(0, 0)), QPoint(x, 283));  // it moves up and down only
    EXPECT_EQ(window->MPreviewM()->height(), 175);

    // The tree keeps 100 pixels above, and the box 100 less the separator below.
    QWidget* sidebar = window->MSidebar();
    const int sidebarTop = sidebar->mapTo(window->Surface(), QPoint(0, 0)).y();
    DragSepTo(sep, QPoint(x, 0));
    EXPECT_EQ(sep->y(), 100);
    EXPECT_EQ(status->PreviewboxSize, 470 - (sidebarTop + 100 + 12));
    DragSepTo(sep, QPoint(x, 469));
    EXPECT_EQ(sep->y(), sidebar->height() - 100);
    EXPECT_EQ(status->PreviewboxSize, 100 - 12);
}

TEST_F(WinTabFolderViewSideTest, ChoosingAFolderInTheTreeOpensItUnlessItIsShown) {
    FolderViewerDirTree* tree = window->MDirList();
    EXPECT_TRUE(tree->acceptDrops());
    EXPECT_TRUE(tree->viewport()->acceptDrops());
    FolderViewerDirTree reference;
    reference.Init(false);
    EXPECT_EQ(tree->TopRowCount(), reference.TopRowCount());

    window->MDirList_Change(tree, nullptr);
    window->MDirList_Change(tree, std::make_shared<KiriFolderTreeListItem>(FolderItem(), FolderItem::Stat()));
    window->MDirList_Change(tree, std::make_shared<KiriFolderTreeListItem>(box.Item(QStringLiteral("d"))));
    EXPECT_EQ(Tab()->Count(), 1);
    EXPECT_EQ(Page()->Folder, folder);

    // A folder whose name differs only in case is another folder.
    box.FolderOf(QStringLiteral("D"), 2);
    window->MDirList_Change(tree, std::make_shared<KiriFolderTreeListItem>(box.Item(QStringLiteral("D"))));
    SideSettle();
    ASSERT_EQ(Tab()->Count(), 2);
    EXPECT_EQ(Page()->Folder->GetFolderItem().AbsolutePath(), box.Path(QStringLiteral("D")));
    QTest::mouseClick(window->MBack(), Qt::LeftButton);
    SideSettle();
    EXPECT_EQ(Page()->Folder, folder);
}

TEST_F(WinTabFolderViewSideTest, TheListPreviewFollowsAndSetsTheFocusedItem) {
    folder->SetSelect(3, true);
    ASSERT_TRUE(ViewerOptionalFuncsInterface::ViewerOFI_SetViewType(viewer, QStringLiteral("single")));
    viewer->Redraw();
    SideSettle();
    TavraFolderListbox* list = window->MPreviewS();
    ASSERT_TRUE(list->isVisible());
    ASSERT_EQ(list->count(), 6);
    // The refresh sets the list's target: its row of the focused item is selected.
    EXPECT_EQ(list->currentRow(), 2);
    EXPECT_EQ(folder->SelectionIndex(), std::vector<int32_t>({3}));

    // Choosing the focused row again does nothing; another row selects that item alone.
    window->MPreviewS_Change(list);
    EXPECT_EQ(folder->SelectionIndex(), std::vector<int32_t>({3}));
    list->setCurrentRow(4);
    SideSettle();
    EXPECT_EQ(folder->SelectionIndex(), std::vector<int32_t>({5}));
    EXPECT_EQ(folder->GetFocusedNum(), 5);
    EXPECT_EQ(Page()->FirstIndex, 4);

    // In the grid (the refresh of one picture selects the picture shown again), no row left
    // selected clears the folder's selection.
    ASSERT_TRUE(ViewerOptionalFuncsInterface::ViewerOFI_SetViewType(viewer, QString()));
    viewer->Redraw();
    SideSettle();
    ASSERT_EQ(list->currentRow(), 4);
    list->clearSelection();
    SideSettle();
    EXPECT_TRUE(folder->SelectionIndex().empty());

    // The file notice selects the focused item's row, and no row without one.
    folder->SetSelect(2, true);
    window->MPreviewS_FileChanged(list);
    EXPECT_EQ(list->selectedItems().size(), 1);
    EXPECT_EQ(list->currentRow(), 1);
    EXPECT_EQ(folder->SelectionIndex(), std::vector<int32_t>({2}));
    folder->SelectNone();
    window->MPreviewS_FileChanged(list);
    EXPECT_TRUE(list->selectedItems().isEmpty());
}

TEST_F(WinTabFolderViewSideTest, AContextualClickOnTheGridOpensTheMenuAfterSelecting) {
    TavraFileViewPanel* panel = window->MPanelM();
    ASSERT_TRUE(panel->isVisible());
    EXPECT_TRUE(panel->acceptDrops());
    const std::shared_ptr<TavraFileView> cell = panel->ItemViews(2);
    ASSERT_TRUE(cell);
    QPoint at(-1, -1);
    for (int dy = 0; dy < cell->Height && at.x() < 0; ++dy)
        for (int dx = 0; dx < cell->Width && at.x() < 0; ++dx)
            if (cell->IsPointSelectable(dx, dy)) at = QPoint(cell->Left + dx, cell->Top + dy);
    ASSERT_GE(at.x(), 0);

    FolderViewerItemContext* menu = window->PanelContextMenu();
    // An ordinary click selects and opens no menu.
    QTest::mouseClick(panel, Qt::LeftButton, {}, at);
    SideSettle();
    EXPECT_EQ(folder->SelectionIndex(), std::vector<int32_t>({2}));
    EXPECT_FALSE(menu->isVisible());
    EXPECT_FALSE(window->MPanelM_MouseDown(panel, at.x(), at.y(), 2));

    folder->SelectNone();
    QContextMenuEvent contextual(QContextMenuEvent::Mouse, at, panel->mapToGlobal(at));
    QCoreApplication::sendEvent(panel, &contextual);
    EXPECT_EQ(folder->SelectionIndex(), std::vector<int32_t>({2}));
    EXPECT_TRUE(menu->isVisible());
    EXPECT_EQ(menu->VIF(), std::static_pointer_cast<ViewerCommands>(viewer));
    EXPECT_FALSE(menu->actions().isEmpty());
    menu->hide();
}

}  // namespace
