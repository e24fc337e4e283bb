// The folder window's refresh: the grid and single view against the folder and the state, the
// scroll bar's range, the tabs following the stacks, and a second refresh that finds nothing to do.
#include <QCoreApplication>
#include <QEvent>
#include <QMap>
#include <QMoveEvent>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <vector>

#include "controls/FolderViewerTabBar.h"
#include "controls/FolderViewerTabItem.h"
#include "framework/Picture.h"
#include "model/TavraFile.h"
#include "model/TavraFileView.h"
#include "model/TavraFolder.h"
#include "panels/FolderViewerDirTree.h"
#include "panels/SideFilePreview.h"
#include "panels/TavraFileViewPanel.h"
#include "panels/TavraFolderListbox.h"
#include "panels/TavraSingleViewPanel.h"
#include "tasks/TaskMng.h"
#include "viewers/ViewerContentsUpdater.h"
#include "support/LogRows.h"
#include "commands/FileInfoService.h"
#include "WinTabFolderViewFixture.h"

namespace {
// The smallest side of a grid at that icon size that holds `wanted` cells along it.
int GridSideFor(int iconSize, bool horizontal, int wanted) {
    TavraFileViewPanel probe;
    probe.ChangeSize(iconSize);
    for (int side = 1; side < 4000; ++side) {
        probe.resize(horizontal ? side : 4000, horizontal ? 4000 : side);
        if ((horizontal ? probe.GetXCount() : probe.GetYCount()) >= wanted) return side;
    }
    return -1;
}

// Counts the geometry and visibility changes of every widget of a window.
class MoveCounter : public QObject {
public:
    explicit MoveCounter(QWidget* window) {
        window->installEventFilter(this);
        for (QWidget* widget : window->findChildren<QWidget*>()) widget->installEventFilter(this);
    }
    int changes = 0;
    QStringList what;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
            ++changes;
            what << watched->objectName() + QLatin1Char(':') + QString::number(int(event->type()));
            break;
        default:
            break;
        }
        return false;
    }
};

// Counts the paint events of every widget of a window, by class.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* window) {
        window->installEventFilter(this);
        for (QWidget* widget : window->findChildren<QWidget*>()) widget->installEventFilter(this);
    }
    QMap<QString, int> paints;
    int Of(const char* className) const { return paints.value(QString::fromLatin1(className)); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints[QString::fromLatin1(watched->metaObject()->className())];
        return false;
    }
};

// Swallows the window's move events until released: a window system that reports late.
class ReportsHeld : public QObject {
public:
    explicit ReportsHeld(QWidget* window) : m_window(window) { window->installEventFilter(this); }
    ~ReportsHeld() override { Release(); }
    void Release() {
        if (m_window) m_window->removeEventFilter(this);
        m_window = nullptr;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        return watched == m_window && event->type() == QEvent::Move;
    }

private:
    QWidget* m_window;
};

struct GridCase {
    int count;
    int firstIndex;
    int firstNum;
    int value;
    int maximum;
    bool enabled;
};
}  // namespace

class WinTabFolderViewRefresh : public WinTabFolderViewFixture {
protected:
    // Sizes the window state so that the grid shows columns x rows cells at icon size 100 (or
    // more, while the window would fall below its minimum size).
    void SizeGrid(int columns, int rows) {
        HideBars();
        for (int icon = 100; icon <= 400; icon += 10) {
            const int width = GridSideFor(icon, true, columns);
            const int height = GridSideFor(icon, false, rows);
            const Coodinates::sRect panel = status->GetPanelRect();
            const int containerWidth = width + (status->ContainerWidth - panel.Width);
            const int containerHeight = height + (status->ContainerHeight - panel.Height);
            if (containerWidth < 480 || containerHeight < 300) continue;
            status->ContainerWidth = containerWidth;
            status->ContainerHeight = containerHeight;
            Page()->IconSize = icon;
            return;
        }
        FAIL() << "no icon size gives that grid";
    }
};

TEST_F(WinTabFolderViewRefresh, GridFirstItemAndScrollBarFollowTheState) {
    const std::vector<GridCase> cases = {
        {10, 5, 5, 1, 1, true},
        {8, 5, 5, 1, 1, true},
        {3, 0, 1, 0, 0, false},
    };
    for (const GridCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " items, first index " << c.firstIndex);
        SizeGrid(4, 2);
        Page()->Folder = MakePictureFolder(QStringLiteral("grid%1").arg(c.count), c.count);
        Page()->FirstIndex = c.firstIndex;
        Refresh();
        TavraFileViewPanel* grid = window->MPanelM();
        ASSERT_EQ(grid->GetXCount(), 4);
        ASSERT_EQ(grid->GetYCount(), 2);
        EXPECT_FALSE(grid->isHidden());
        EXPECT_TRUE(window->MPanelS()->isHidden());
        EXPECT_EQ(grid->CrFolder(), Page()->Folder);
        EXPECT_EQ(grid->FirstNum(), c.firstNum);
        QScrollBar* bar = window->MScrollY();
        EXPECT_EQ(bar->value(), c.value);
        EXPECT_EQ(bar->maximum(), c.maximum);
        EXPECT_EQ(bar->pageStep(), 1);
        EXPECT_EQ(bar->isEnabled(), c.enabled);
    }
}

TEST_F(WinTabFolderViewRefresh, SingleViewSelectsItsPictureButKeepsTheFocusedFileCurrent) {
    HideBars();
    status->ContainerWidth = 573;
    status->ContainerHeight = 470;
    const TavraFolderPtr folder = MakePictureFolder(QStringLiteral("seven"), 7);
    folder->SetSelect(2, true);
    const TavraFilePtr focusedBefore = folder->GetContentsAtNum(2);
    Page()->Folder = folder;
    Page()->FirstIndex = 3;
    Page()->SingleView = true;
    Refresh();

    TavraSingleViewPanel* single = window->MPanelS();
    EXPECT_FALSE(single->isHidden());
    EXPECT_TRUE(window->MPanelM()->isHidden());
    EXPECT_EQ(single->FirstNum(), 4);
    EXPECT_EQ(window->MScrollY()->value(), 3);
    EXPECT_EQ(window->MScrollY()->maximum(), 6);
    EXPECT_TRUE(window->MScrollY()->isEnabled());
    EXPECT_EQ(folder->SelectionIndex(), std::vector<int32_t>({4}));
    EXPECT_EQ(folder->GetFocusedNum(), 4);
    // The side preview follows the file that was current before the single view chose its own.
    EXPECT_FALSE(window->MPreviewS()->isHidden());
    EXPECT_EQ(window->MPreviewS()->GetTarget(), focusedBefore);
    EXPECT_FALSE(window->MIconSize()->isEnabled());
    EXPECT_TRUE(window->BBViewModeS()->isChecked());
    EXPECT_FALSE(window->BBViewModeM()->isChecked());
}

TEST_F(WinTabFolderViewRefresh, TheGridsFocusedPictureIsReadInTheHiddenSingleViewBeforeASwitch) {
    HideBars();
    status->ContainerWidth = 573;
    status->ContainerHeight = 470;
    sandbox.MakeFolder(QStringLiteral("photos"));
    for (int i = 1; i <= 4; ++i) {
        QImage image(2000, 1500, QImage::Format_RGB32);
        image.fill(QColor(40 * i, 90, 200 - 30 * i));
        ASSERT_TRUE(image.save(sandbox.Path(QStringLiteral("photos/j%1.jpg").arg(i)), "JPEG"));
    }
    const TavraFolderPtr folder = TavraFolderMng::NewTavraFolder(sandbox.Item(QStringLiteral("photos")));
    Page()->Folder = folder;
    Refresh();
    folder->SetSelect(3, true);
    ASSERT_EQ(folder->GetFocusedNum(), 3);
    Refresh();

    // The grid is shown; the single view waits hidden at the grid's place, with the focused
    // picture's reduced picture read for its size.
    TavraSingleViewPanel* single = window->MPanelS();
    EXPECT_TRUE(single->isHidden());
    EXPECT_EQ(single->geometry(), window->MPanelM()->geometry());
    const TavraFilePtr focused = folder->GetContentsAtNum(3);
    ASSERT_TRUE(QTest::qWaitFor([&] { return single->IsReducedReady(focused->GetFolderItem()); }, 5000));
    EXPECT_FALSE(single->ShownItem());

    // The switch shows that picture in its first redraw: no placeholder.
    Page()->SingleView = true;
    Page()->FirstIndex = 2;
    Refresh();
    EXPECT_FALSE(single->isHidden());
    EXPECT_EQ(single->ShownItem(), focused);
    ASSERT_TRUE(single->Image());
    EXPECT_NE(single->Image(), single->PlaceholderPicture());
    EXPECT_EQ(single->ImageSize(), QSize(2000, 1500));
    EXPECT_EQ(single->ReducedShown(), 1);
}

TEST_F(WinTabFolderViewRefresh, SingleViewOfAnEmptyFolderLeavesNothingToScroll) {
    HideBars();
    Page()->Folder = MakePictureFolder(QStringLiteral("empty"), 0);
    Page()->SingleView = true;
    Refresh();
    EXPECT_EQ(window->MScrollY()->maximum(), 0);
    EXPECT_EQ(window->MScrollY()->minimum(), 0);
    EXPECT_FALSE(window->MScrollY()->isEnabled());
}

TEST_F(WinTabFolderViewRefresh, TabsFollowTheStacksInPlace) {
    const TavraFolderPtr first = MakePictureFolder(QStringLiteral("a"), 1);
    const TavraFolderPtr second = MakePictureFolder(QStringLiteral("b"), 1);
    const TavraFolderPtr third = MakePictureFolder(QStringLiteral("c"), 1);
    Page()->Folder = first;
    Refresh();
    FolderViewerTabBar* bar = window->MTabbar();
    ASSERT_EQ(bar->TabCount(), 1);
    KiriTabItem* firstTab = bar->GetTabArr().front();

    const ViewerStatusTablePtr table = status->StatusTable();
    table->InsertNewStack(false, -1);
    table->InsertNewStack(false, -1);
    table->GetAt(1)->CrStatus()->Folder = second;
    table->GetAt(2)->CrStatus()->Folder = third;
    table->ChangeStack(2);
    int refreshes = 0;
    const QMetaObject::Connection counting =
        QObject::connect(window, &WinTabFolderView::Refreshed, [&refreshes] { ++refreshes; });
    Refresh();
    // Selecting the appended tab reports a tab change, whose redraw runs inside this refresh and
    // finds the bar in line.
    EXPECT_EQ(refreshes, 2) << "one nested refresh";
    refreshes = 0;
    Refresh();
    EXPECT_EQ(refreshes, 1) << "nothing to change, nothing nested";
    QObject::disconnect(counting);

    const std::vector<KiriTabItem*> tabs = bar->GetTabArr();
    ASSERT_EQ(tabs.size(), 3u);
    EXPECT_EQ(tabs[0], firstTab) << "the existing tab stays, the missing ones are appended";
    const std::vector<TavraFolderPtr> folders = {first, second, third};
    for (size_t i = 0; i < tabs.size(); ++i) {
        auto* tab = dynamic_cast<FolderViewerTabItem*>(tabs[i]);
        ASSERT_NE(tab, nullptr);
        EXPECT_EQ(tab->TargetTvF, folders[i]) << "tab " << i;
    }
    EXPECT_EQ(bar->CrIndex(), 2);
    EXPECT_EQ(window->windowTitle(), table->CrStack()->Name(-1));
    EXPECT_FALSE(window->windowTitle().isEmpty());
    ASSERT_NE(bar->CrTab(), nullptr);
    // The current tab carries its page's thumbnail, taken right after the window's first frame.
    for (int turn = 0; turn < 500 && !window->FirstFramePainted(); ++turn)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QCoreApplication::processEvents();
    ASSERT_TRUE(window->FirstFramePainted());
    EXPECT_NE(table->CrStatus()->GetThumbnail(), nullptr) << "the grid's backdrop is there to take";
    EXPECT_EQ(bar->CrTab()->Thumbnail, table->CrStatus()->GetThumbnail());
}

TEST_F(WinTabFolderViewRefresh, AnUnchangedRefreshMovesNothing) {
    status->ContainerWidth = 700;
    status->ContainerHeight = 500;
    Page()->Folder = MakePictureFolder(QStringLiteral("same"), 12);
    Page()->FirstIndex = 4;
    Refresh();
    QCoreApplication::processEvents();
    Refresh();
    QCoreApplication::processEvents();

    const QString title = window->windowTitle();
    const QRect frame = window->geometry();
    const int firstNum = window->MPanelM()->FirstNum();
    MoveCounter counter(window);
    int barSignals = 0;
    QObject::connect(window->MScrollY(), &QScrollBar::valueChanged, [&barSignals] { ++barSignals; });
    QObject::connect(window->MScrollY(), &QScrollBar::rangeChanged, [&barSignals] { ++barSignals; });
    Refresh();
    QCoreApplication::processEvents();

    EXPECT_EQ(counter.changes, 0) << counter.what.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(barSignals, 0);
    EXPECT_EQ(window->windowTitle(), title);
    EXPECT_EQ(window->geometry(), frame);
    EXPECT_EQ(window->MPanelM()->FirstNum(), firstNum);
}

// The window system may move the window (placing a window shown without a place of its own,
// keeping a frame on screen) and report it a moment later: a refresh in between leaves the
// window there, the report puts the place into the state, and a place the state is given
// afterwards (a script's) moves the window.
TEST_F(WinTabFolderViewRefresh, AnUnchangedRefreshLeavesTheWindowWhereTheWindowSystemPutIt) {
    status->ContainerWidth = 700;
    status->ContainerHeight = 500;
    status->ContainerLeft = 100;
    status->ContainerTop = 120;
    Page()->Folder = MakePictureFolder(QStringLiteral("placed"), 3);
    Refresh();
    ASSERT_EQ(window->geometry().x(), 100);

    // The move, with its report held back.
    ReportsHeld held(window);
    const QRect moved(QPoint(160, 150), window->geometry().size());
    window->setGeometry(moved);
    ASSERT_EQ(window->geometry(), moved);
    ASSERT_EQ(status->ContainerLeft, 100) << "the report is held";
    Refresh();
    EXPECT_EQ(window->geometry(), moved) << "a refresh of the same state put the window back";

    held.Release();
    QMoveEvent report(window->pos(), window->pos());
    QCoreApplication::sendEvent(window, &report);
    EXPECT_EQ(status->ContainerLeft, 160);
    Refresh();
    EXPECT_EQ(window->geometry(), moved);

    status->ContainerLeft = 300;
    Refresh();
    EXPECT_EQ(window->geometry().x(), 300);
    EXPECT_EQ(window->geometry().y(), moved.y());
}

TEST_F(WinTabFolderViewRefresh, ATitleSetFromOutsideStaysUntilThePageNameChanges) {
    status->ContainerWidth = 700;
    status->ContainerHeight = 500;
    Page()->Folder = MakePictureFolder(QStringLiteral("same"), 4);
    Refresh();
    const QString name = window->windowTitle();
    // A script's "Title": the next refreshes (a click, a selection) leave it.
    window->setWindowTitle(QStringLiteral("from a script"));
    Refresh();
    Refresh();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("from a script"));
    // Another folder gives the window its name again.
    Page()->Folder = MakePictureFolder(QStringLiteral("other"), 2);
    Refresh();
    EXPECT_NE(window->windowTitle(), QStringLiteral("from a script"));
    EXPECT_NE(window->windowTitle(), name);
    EXPECT_EQ(window->windowTitle(), status->StatusTable()->CrStack()->Name(-1));
}

// The page thumbnail is taken again when the grid drew something, not at every refresh: a
// redraw that finds the cells as they were leaves it (the wheel refreshes two to four times a
// step), a scroll or a changed cell takes a new one.
TEST_F(WinTabFolderViewRefresh, ThePageThumbnailIsTakenAgainOnlyWhenTheGridChanged) {
    status->ContainerWidth = 700;
    status->ContainerHeight = 500;
    Page()->Folder = MakePictureFolder(QStringLiteral("thumbs"), 40);
    Refresh();
    // The thumbnail is taken after the window's first frame, with the cells drawn whole; then the
    // previews land (the updater's loader) and the grid draws them. A slow machine may take
    // seconds, so wait until the loader is done and the grid's pixels hold still.
    for (int turn = 0; turn < 500 && !window->FirstFramePainted(); ++turn)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_TRUE(window->FirstFramePainted());
    TavraFileViewPanel* grid = window->MPanelM();
    uint64_t generation = grid->BackdropGeneration();
    // Still for 30 turns of 20 ms: longer than the updater's period.
    for (int turn = 0, still = 0; turn < 1000 && still < 30; ++turn) {
        QTest::qWait(20);
        ViewerContentsUpdater* updater = window->Updater();
        const std::shared_ptr<TaskMng> loader = updater ? updater->LoaderTM() : nullptr;
        const bool busy = (updater && updater->IsRunning()) || (loader && loader->IsRunning());
        const uint64_t now = grid->BackdropGeneration();
        still = (busy || now != generation) ? 0 : still + 1;
        generation = now;
    }
    // The updater's redraw with nothing changed leaves the thumbnail. Under a sanitizer on a busy
    // machine a late preview can still land after the wait and change a cell: a few tries let it
    // land, while a page that took a new thumbnail at every redraw never holds one.
    PicturePtr first;
    bool held = false;
    for (int attempt = 0; attempt < 20 && !held; ++attempt) {
        Refresh();
        first = Page()->GetThumbnail();
        ASSERT_TRUE(first);
        window->ViewerRedrawRequired(status);
        Refresh();
        held = Page()->GetThumbnail() == first;
        if (!held) QTest::qWait(100);
    }
    EXPECT_TRUE(held) << "a redraw that changed nothing took a new page thumbnail every time";

    Page()->FirstIndex = window->MPanelM()->GetXCount();
    Refresh();
    const PicturePtr scrolled = Page()->GetThumbnail();
    EXPECT_NE(scrolled, first);
    Refresh();
    EXPECT_EQ(Page()->GetThumbnail(), scrolled);

    const int32_t shown = window->MPanelM()->FirstNum();
    Page()->Folder->GetContentsAtNum(shown)->FileView()->Update();  // a cell marked changed
    window->ViewerRedrawRequired(status);
    Refresh();
    EXPECT_NE(Page()->GetThumbnail(), scrolled);
    EXPECT_EQ(window->MTabbar()->CrTab()->Thumbnail, Page()->GetThumbnail());
}

TEST_F(WinTabFolderViewRefresh, APageWithoutFolderIsLoggedAndChangesNothing) {
    Page()->Folder = MakePictureFolder(QStringLiteral("shown"), 2);
    Refresh();
    const QString title = window->windowTitle();
    LogRows log;
    Page()->Folder = nullptr;
    Refresh();
    EXPECT_EQ(log.Rows(QStringLiteral("WinTabFolderView")), QStringList({QString()}));
    EXPECT_EQ(window->windowTitle(), title);
    EXPECT_NE(window->MPanelM()->CrFolder(), nullptr);
}

TEST_F(WinTabFolderViewRefresh, TheFileInformationFollowsTheCurrentFileOrElseTheFolder) {
    FileInfoService::Current()->SetTarget(nullptr);
    const TavraFolderPtr folder = MakePictureFolder(QStringLiteral("info"), 4);
    Page()->Folder = folder;
    const QString changed = QStringLiteral("ターゲットファイルを変更します");
    struct InfoCase {
        const char* what;
        std::vector<int32_t> select;  // selected in this order; the last one is focused
        int32_t target;               // item number, 0 for the folder
        bool logged;
    };
    const std::vector<InfoCase> cases = {
        {"nothing current: the folder", {}, 0, true},
        {"the same again: untouched", {}, 0, false},
        {"a focused file", {3}, 3, true},
        {"unchanged refresh", {3}, 3, false},
        {"another file", {3, 2}, 2, true},
        {"selection gone: the folder again", {}, 0, true},
    };
    for (const InfoCase& c : cases) {
        SCOPED_TRACE(c.what);
        folder->SelectNone();
        for (const int32_t n : c.select) folder->SetSelect(n, true);
        LogRows log;
        Refresh();
        const TavraFilePtr expected =
            c.target == 0 ? std::static_pointer_cast<TavraFile>(folder) : folder->GetContentsAtNum(c.target);
        ASSERT_NE(expected, nullptr);
        EXPECT_EQ(FileInfoService::Current()->Target(), expected);
        EXPECT_EQ(log.Rows(QStringLiteral("FInfoV")), c.logged ? QStringList({changed}) : QStringList());
    }
    FileInfoService::Current()->SetTarget(nullptr);
}

TEST_F(WinTabFolderViewRefresh, TheFirstRefreshDrawsTheSidePreviewAtTheSideBarsWidth) {
    // The first refresh runs before the window is shown, as when a viewer opens.
    ASSERT_FALSE(window->isVisible());
    const TavraFolderPtr folder = MakePictureFolder(QStringLiteral("side"), 3);
    folder->SetSelect(2, true);
    Page()->Folder = folder;
    status->SidebarVisible = true;
    status->SidebarWidth = 200;
    status->PreviewboxSize = 150;
    Refresh();
    QWidget* side = window->MSidebar();
    SideFilePreview* preview = window->MPreviewM();
    ASSERT_EQ(side->width(), 200);
    EXPECT_EQ(preview->width(), 200);
    EXPECT_EQ(preview->GetTarget(), folder->GetContentsAtNum(2));
    ASSERT_NE(preview->Backdrop(), nullptr);
    EXPECT_EQ(preview->Backdrop()->Width(), preview->width()) << "the picture was drawn for the old width";
    EXPECT_EQ(preview->Backdrop()->Height(), preview->height());
    EXPECT_EQ(window->MDirList()->width(), side->width() + 1);
}

TEST_F(WinTabFolderViewRefresh, RefreshesRedrawTheBarsOnlyForWhatTheyShow) {
    status->ContainerWidth = 700;
    status->ContainerHeight = 500;
    const TavraFolderPtr other = MakePictureFolder(QStringLiteral("other"), 3);
    Page()->Folder = MakePictureFolder(QStringLiteral("rows"), 60);
    Refresh();
    QCoreApplication::processEvents();
    const int columns = window->MPanelM()->GetXCount();
    ASSERT_GE(columns, 1);
    // The first layout slides the tab in place, painting the bar at each tween step: ended here.
    window->MTabbar()->SettleTabs();
    QCoreApplication::processEvents();
    struct Step {
        const char* name;
        std::function<void()> change;
        bool tabBar;  // whether the tab bar is drawn again
        bool grid;    // whether the grid must be (thumbnails arriving meanwhile may draw it anyway)
    };
    const std::vector<Step> steps = {
        {"nothing changed", [] {}, false, false},
        {"a row down, as the wheel does", [&] { Page()->FirstIndex += columns; }, false, true},
        {"the same state once more", [] {}, false, false},
        {"another folder in the tab", [&] { Page()->Folder = other; }, true, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        PaintCounter counter(window);
        Refresh();
        QCoreApplication::processEvents();
        EXPECT_EQ(counter.Of("WinTabFolderTabBar") > 0, step.tabBar);
        if (step.grid) {
            EXPECT_GT(counter.Of("WinTabFolderGridPanel"), 0);
        }
        EXPECT_EQ(counter.Of("QToolButton"), 0) << "the tool bar's buttons keep their icons";
    }
}
