// The folder window's refresh: every control is compared with the viewer's state and written only
// where it differs, so a refresh of an unchanged state moves nothing and the nested refreshes that
// control events cause settle at once.
#include <QGuiApplication>
#include <QMoveEvent>
#include <QScreen>
#include <QScrollBar>
#include <QSlider>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <exception>
#include <stdexcept>
#include <utility>

#include "controls/FolderViewerTabBar.h"
#include "controls/FolderViewerTabItem.h"
#include "folderwindow/FolderViewerSep.h"
#include "folderwindow/FolderWindowBackdropSample.h"
#include "folderwindow/FolderWindowPicButtons.h"
#include "folderwindow/WinTabFolderView.h"
#include "foundation/ErrMng.h"
#include "model/BasicFileInfoFinder.h"
#include "model/TavraFolder.h"
#include "model/TvFList.h"
#include "panels/FolderViewerDirTree.h"
#include "panels/SideFilePreview.h"
#include "panels/TavraFileViewPanel.h"
#include "panels/TavraFolderListbox.h"
#include "panels/TavraSingleViewPanel.h"
#include "style/FolderViewerToolBar.h"
#include "viewers/FolderViewerSpotlightInput.h"
#include "viewers/ViewerInterface.h"
#include "viewers/ViewerStatusTable.h"
#include "commands/FileInfoService.h"

namespace {
// The page keeps a picture of 256 pixels of its backdrop. A backdrop of a large window is first
// sampled down to twice that, so that the smooth scaling (which copies its source) works on a
// small picture: on a 4K window it would otherwise cost more than the rest of the refresh.
QImage RefreshShrunkBackdrop(const QImage& backdrop) {
    constexpr int kSampledSide = 512;
    return FolderWindowBackdropSample::Shrink(backdrop, kSampledSide);
}
}  // namespace

void WinTabFolderView::Event_ViewerStatusChanged(const ViewerWindowStatus& status) {
    try {
        RefreshFrom(status);
    } catch (const std::exception&) {
        ErrMng::LogError(QStringLiteral("WinTabFolderView"), QString());
    } catch (...) {
        ErrMng::LogError(QStringLiteral("WinTabFolderView"), QString());
    }
}

void WinTabFolderView::RefreshFrom(const ViewerWindowStatus& status) {
    if (!MPanelM()) return;  // the panels are not made
    const ViewerStatusTablePtr table = status.StatusTable();
    const ViewerStatusStackPtr stack = table ? table->CrStack() : nullptr;
    const ViewerStatusPtr page = table ? table->CrStatus() : nullptr;
    if (!stack || !page || !page->Folder) throw std::runtime_error("page without folder");

    // Selection and focus are read before the single view selects its picture: the current file
    // is the one the user had before.
    const TavraFolderPtr folder = page->Folder;
    const TvFList selection = folder->Selection();
    const int32_t focused = folder->GetFocusedNum();
    if (page->SingleView) {
        folder->SelectNone();
        folder->SetSelect(page->FirstIndex + 1, true);
    }
    TavraFilePtr current;
    if (focused > 0) current = folder->GetContentsAtNum(focused);
    if (!current && selection.Count() > 0) current = selection.GetFileAtIndex(selection.Count() - 1);

    QWidget* focusedBefore = focusWidget();
    MBeforeUpdateWindow(status, *stack, *page);
    const MovedFlags moved = MBeforeUpdateMemberPos(status, *page);
    MUpdateToolbar(*stack, *page, moved.toolbar);
    MUpdateTab(status);
    MUpdateSidebar(status, *page, moved.sidebar, current);
    MUpdatePanel(*page, moved.panel);
    MUpdateFInfo(*page, current);
    // The page thumbnail (what a tab drag shows) is taken after the first frame: before it, the
    // grid has drawn nothing to take.
    if (m_firstFramePainted)
        MUpdateThumbnails(page);
    else if (!std::exchange(m_thumbnailAfterFirstFrame, true))
        AfterFirstFrame([this] {
            try {
                const std::shared_ptr<ViewerInterface> viewer = Viewer();
                const ViewerStatusPtr shown = viewer ? viewer->Status()->GetStatus() : nullptr;
                if (shown && shown->Folder) MUpdateThumbnails(shown);
            } catch (...) {
                ErrMng::LogError(QStringLiteral("WinTabFolderView"), QString());
            }
        });
    if (!page->SingleView) MPrepareSingleView(status, *page, focused);
    // A focused control that the refresh hid or disabled hands the focus down Qt's chain, which
    // ends in the search field: the typed keys belong to the main panel instead.
    QWidget* search = EFSpotlightInput();
    if (search && focusedBefore != search && focusWidget() == search)
        GetMainPanel(page.get())->ViewObject()->setFocus(Qt::OtherFocusReason);
    emit Refreshed();
}

void WinTabFolderView::RedrawGridAtShow() {
    try {
        TavraFileViewPanel* grid = MPanelM();
        if (!grid || grid->isHidden()) return;
        grid->Redraw();
        // The page thumbnail (the picture a tab drag shows) is no part of the first frame: taken
        // after it, of the page shown then.
        AfterFirstFrame([this] {
            try {
                const std::shared_ptr<ViewerInterface> viewer = Viewer();
                const ViewerStatusPtr page = viewer ? viewer->Status()->GetStatus() : nullptr;
                if (page && page->Folder) MUpdateThumbnails(page);
            } catch (...) {
                ErrMng::LogError(QStringLiteral("WinTabFolderView"), QString());
            }
        });
    } catch (const std::exception&) {
        ErrMng::LogError(QStringLiteral("WinTabFolderView"), QString());
    } catch (...) {
        ErrMng::LogError(QStringLiteral("WinTabFolderView"), QString());
    }
}

bool WinTabFolderView::SetControllRect(QWidget* control, const Coodinates::sRect& rect) {
    if (rect.Width <= 0 || rect.Height <= 0) {
        if (!control->isHidden()) {
            control->setVisible(false);
            return true;
        }
        return false;
    }
    bool shown = false;
    if (control->isHidden()) {
        control->setVisible(true);
        shown = true;
    }
    const QRect target(rect.Left, rect.Top, rect.Width, rect.Height);
    if (control->geometry() == target) return shown;
    control->setGeometry(target);
    // Qt holds back the resize event of a widget in a window not yet shown, so the controls locked
    // to this one would follow only at the first show, after this refresh drew them (the side
    // preview's picture at its old width): they follow now.
    FollowParentWidth(control);
    return true;
}

TavraPanelBaseIF* WinTabFolderView::GetMainPanel(const ViewerStatus& status) const { return GetMainPanel(&status); }

SidePreviewIF* WinTabFolderView::GetPreview(const ViewerStatus& status) const { return GetPreview(&status); }

TavraPanelBaseIF* WinTabFolderView::GetMainPanel(const ViewerStatus* status) const {
    TavraFileViewPanel* grid = MPanelM();
    TavraSingleViewPanel* single = MPanelS();
    if (!status) {
        if (grid->isHidden()) return single;
        return grid;
    }
    // Hiding the focused panel would let Qt pass the key focus down the chain, to the search
    // field, which would then take the typed keys: the panel shown instead takes it.
    QWidget* focused = focusWidget();
    if (status->SingleView) {
        if (single->isHidden()) single->setVisible(true);
        if (!grid->isHidden()) grid->setVisible(false);
        if (focused == grid) single->setFocus(Qt::OtherFocusReason);
        return single;
    }
    if (grid->isHidden()) grid->setVisible(true);
    if (!single->isHidden()) single->setVisible(false);
    if (focused == single) grid->setFocus(Qt::OtherFocusReason);
    return grid;
}

SidePreviewIF* WinTabFolderView::GetPreview(const ViewerStatus* status) const {
    SideFilePreview* picture = MPreviewM();
    TavraFolderListbox* list = MPreviewS();
    if (!status) {
        if (picture->isHidden()) return list;
        return picture;
    }
    if (status->SingleView) {
        if (!picture->isHidden()) picture->setVisible(false);
        if (list->isHidden()) list->setVisible(true);
        return list;
    }
    if (picture->isHidden()) picture->setVisible(true);
    if (!list->isHidden()) list->setVisible(false);
    return picture;
}

void WinTabFolderView::ShowMember() {
    MToolbar()->setVisible(true);
    MTabbar()->setVisible(true);
    MSidebar()->setVisible(true);
    MScrollY()->setVisible(true);
}

void WinTabFolderView::MBeforeUpdateWindow(const ViewerWindowStatus& status, const ViewerStatusStack& stack,
                                           ViewerStatus& page) {
    const QString title = stack.Name(-1);
    GetMainPanel(page);  // shows the page's panel (the grid or the single view) and hides the other
    if (!m_titleName || m_titleName->compare(title, Qt::CaseInsensitive) != 0) {
        m_titleName = title;
        if (windowTitle().compare(title, Qt::CaseInsensitive) != 0) setWindowTitle(title);
    }
    // The window's file (its path and folder icon) follows the page's folder. The icon is no part
    // of the first frame: an icon theme's folder icon reads the theme (and its image plug-ins)
    // first, so the first page's is given right after that frame.
    const FolderItem folder = page.Folder->GetFolderItem();
    if (std::exchange(m_fileRef, folder) != folder) {
        if (m_firstFramePainted)
            BasicFileInfo::FInfo_SetFileRefToWindow(folder, this);
        else if (!std::exchange(m_fileRefAfterFirstFrame, true))
            AfterFirstFrame([this] { BasicFileInfo::FInfo_SetFileRefToWindow(m_fileRef, this); });
    }
    RestoreFrame(status);
}

void WinTabFolderView::RestoreFrame(const ViewerWindowStatus& status) {
    const Coodinates::sRect frame = status.GetContainerRect();
    const QRect now = geometry();
    QRect target = now;
    // Where the window system places windows itself, only the size is ours to give.
    const bool placeable = !QGuiApplication::platformName().startsWith(QStringLiteral("wayland"));
    // The frame is the designed area; the menu bar sits above it inside the window.
    const int inset = MenuBarInset();
    // A place the state held before is where the window already is, or where the window system
    // moved it from (the move that tells it may come after this refresh).
    const QPoint place(frame.Left, frame.Top);
    const bool placeChanged = m_placeKnown != place;
    m_placeKnown = place;
    if (placeable && placeChanged && frame.Left >= 0) target.moveLeft(frame.Left);
    if (placeable && placeChanged && frame.Top >= 0) target.moveTop(frame.Top - inset);
    target.setSize(QSize(frame.Width, frame.Height + inset));
    if (placeable && (frame.Left >= 0 || frame.Top >= 0) && target.topLeft() != now.topLeft()) {
        // A frame saved on a screen that is gone opens on the primary one.
        bool onScreen = false;
        for (QScreen* screen : QGuiApplication::screens())
            if (screen->availableGeometry().intersects(target)) onScreen = true;
        QScreen* primary = QGuiApplication::primaryScreen();
        if (!onScreen && primary) target.moveTopLeft(primary->availableGeometry().topLeft());
    }
    if (target == now) return;
    if (target.topLeft() == now.topLeft())
        resize(target.size());
    else
        setGeometry(target);
}

void WinTabFolderView::moveEvent(QMoveEvent* event) {
    ViewerBaseWindow::moveEvent(event);
    const std::shared_ptr<ViewerInterface> viewer = Viewer();
    const ViewerWindowStatusPtr state = viewer ? viewer->Status() : nullptr;
    if (state) m_placeKnown = QPoint(state->ContainerLeft, state->ContainerTop);
}

WinTabFolderView::MovedFlags WinTabFolderView::MBeforeUpdateMemberPos(const ViewerWindowStatus& status,
                                                                      ViewerStatus& page) {
    MovedFlags moved;
    moved.toolbar = SetControllRect(MToolbar(), status.GetToolbarRect());
    moved.tabbar = SetControllRect(MTabbar(), status.GetTabbarRect());
    moved.sidebar = SetControllRect(MSidebar(), status.GetSidebarRect());
    moved.panel = SetControllRect(GetMainPanel(page)->ViewObject(), status.GetPanelRect());
    SetControllRect(MScrollY(), status.GetScrollYRect());
    return moved;
}

void WinTabFolderView::MUpdateToolbar(const ViewerStatusStack& stack, const ViewerStatus& page, bool moved) {
    if (moved) MToolbar()->Redraw();
    QSlider* iconSize = MIconSize();
    if (page.SingleView) {
        if (iconSize->isEnabled()) iconSize->setEnabled(false);
    } else {
        if (!iconSize->isEnabled()) iconSize->setEnabled(true);
        if (iconSize->value() != page.IconSize) iconSize->setValue(page.IconSize);
    }
    MBack()->setEnabled(stack.IsEnableBack());
    MPrev()->setEnabled(stack.IsEnablePrev());
    QToolButton* modeM = BBViewModeM();
    QToolButton* modeS = BBViewModeS();
    modeM->setChecked(!page.SingleView);
    modeS->setChecked(page.SingleView);
    // Setting an icon repaints the button (and the bar under it) even when it is the same one.
    const auto setIcon = [](QToolButton* button, const QIcon& icon) {
        if (button->icon().cacheKey() != icon.cacheKey()) button->setIcon(icon);
    };
    setIcon(modeM, modeM->isChecked() ? FolderWindowPicButtons::PicButtonMulti2() : FolderWindowPicButtons::PicButtonMulti());
    setIcon(modeS, modeS->isChecked() ? FolderWindowPicButtons::PicButtonSingle2() : FolderWindowPicButtons::PicButtonSingle());
}

void WinTabFolderView::MUpdateTab(const ViewerWindowStatus& status) {
    FolderViewerTabBar* bar = MTabbar();
    // The bar makes its first tab when it opens; open it before counting, not at the first show.
    // Not painted then: its first tab gets its folder below, and the bar is painted with it.
    if (!bar->IsOpen()) bar->Event_Open(false);
    const ViewerStatusTablePtr table = status.StatusTable();
    const std::vector<ViewerStatusStackPtr> stacks = table->GetStackArr();
    const int32_t n = int32_t(stacks.size());
    const int32_t t = bar->TabCount();
    // Each removal may run a nested refresh that removes tabs itself: count again every time.
    for (int32_t i = 0; i < t - n && bar->TabCount() > n; ++i) bar->RemoveTab(bar->TabCount() - 1);
    for (int32_t i = 0; i < n - t; ++i) bar->InsertNewTab(false, -1);
    const std::vector<KiriTabItem*> tabs = bar->GetTabArr();
    for (int32_t i = 0; i < n && i < int32_t(tabs.size()); ++i) {
        auto* tab = dynamic_cast<FolderViewerTabItem*>(tabs[size_t(i)]);
        const ViewerStatusPtr stackPage = stacks[size_t(i)] ? stacks[size_t(i)]->CrStatus() : nullptr;
        if (!tab || !stackPage) continue;
        if (tab->TargetTvF != stackPage->Folder) tab->TargetTvF = stackPage->Folder;
    }
    if (bar->CrIndex() != table->CrIndex()) bar->ChangeTab(table->CrIndex());
    // Drawing the bar lays out and shapes every title: done again only when what it shows of the
    // state changed (a wheel step refreshes several times and changes none of it). The bar's own
    // events (tab changes, drags, hovering, its tweens) draw it themselves.
    TabBarLook look;
    look.size = bar->size();
    look.current = bar->CrIndex();
    for (KiriTabItem* item : bar->GetTabArr()) {
        const auto* tab = dynamic_cast<FolderViewerTabItem*>(item);
        const TavraFilePtr target = tab ? tab->TargetTvF : nullptr;
        look.items.push_back(item);
        look.folders.push_back(target.get());
        look.texts.push_back(target ? target->DisplayName() : item ? item->Title : QString());
    }
    if (m_tabBarLook == look) return;
    m_tabBarLook = std::move(look);
    bar->Paint();
}

void WinTabFolderView::MUpdateSidebar(const ViewerWindowStatus& status, ViewerStatus& page, bool moved,
                                      const TavraFilePtr& current) {
    bool changed = moved;
    QWidget* sidebar = MSidebar();
    SidePreviewIF* preview = GetPreview(page);
    QWidget* previewControl = preview->ViewObject();
    // The tree keeps at least 100 pixels; the preview takes what the state asks of the rest.
    const int boxHeight = std::max(0, std::min(status.PreviewboxSize, sidebar->height() - 100));
    if (previewControl->height() != boxHeight) {
        previewControl->resize(previewControl->width(), boxHeight);
        previewControl->setVisible(boxHeight > 0);
        changed = true;
    }
    // Children of the side bar are placed in its coordinates.
    const int previewTop = sidebar->height() - previewControl->height();
    if (previewControl->y() != previewTop) previewControl->move(previewControl->x(), previewTop);
    FolderViewerSep* sepV = MSidebarSepV();
    FolderViewerDirTree* tree = MDirList();
    const int treeHeight = sidebar->height() - previewControl->height() - sepV->height();
    if (tree->height() != treeHeight + 1) tree->resize(tree->width(), treeHeight + 1);
    if (sepV->y() != tree->y() + treeHeight) sepV->move(sepV->x(), tree->y() + treeHeight);

    const Coodinates::sRect side = status.GetSidebarRect();
    FolderViewerSep* sideSep = MSideSep();
    if (sideSep->x() != side.Left + side.Width) sideSep->move(side.Left + side.Width, sideSep->y());
    if (sideSep->y() != side.Top || sideSep->height() != side.Height)
        sideSep->setGeometry(sideSep->x(), side.Top, sideSep->width(), side.Height);

    MUpdateDirList(page);

    if (preview->GetFolder() != page.Folder)
        preview->SetFolder(page.Folder);
    else
        preview->UpdateFolder();
    if (preview->GetTarget() != current || changed || preview->IsTargetOutdated()) preview->SetFile(current);
}

void WinTabFolderView::MUpdateDirList(const ViewerStatus& page) {
    if (!page.Folder) return;
    FolderViewerDirTree* tree = MDirList();
    // Paths compare exactly: two folders that differ in letter case are two folders here.
    const FolderItem shown = tree->GetFolderItem();
    const FolderItem wanted = page.Folder->GetFolderItem();
    if (shown.IsNull() || (page.Folder->Exists() && shown.AbsolutePath() != wanted.AbsolutePath()))
        tree->SetFolderItem(wanted);
}

void WinTabFolderView::MUpdatePanel(ViewerStatus& page, bool moved) {
    bool changed = moved;
    TavraPanelBaseIF* panel = GetMainPanel(page);
    if (panel->GetImgSize() != page.IconSize) {
        panel->ChangeSize(page.IconSize);
        changed = true;
    }
    // A panel too narrow for one cell still scrolls by items, as if it had one column.
    const int32_t columns = std::max(1, panel->GetXCount());
    const int32_t rows = panel->GetYCount();
    const int32_t count = page.Folder->Count();

    const int32_t firstNum = (page.FirstIndex / columns) * columns + 1;
    if (panel->FirstNum() != firstNum) {
        panel->SetFirstNum(firstNum);
        changed = true;
    }
    const int value = int(std::trunc(double(page.FirstIndex) / double(columns)));
    const int pageStep = std::max(1, rows - 1);
    int maximum = std::max(0, int(std::trunc(double(count) / double(columns) - double(rows) + 1.0)));
    // The single-picture panel scrolls by pictures; an empty folder leaves nothing to scroll.
    if (columns == 1 && rows == 1) maximum = std::max(0, count - 1);

    QScrollBar* bar = MScrollY();
    if (bar->maximum() != maximum || bar->value() != value) {
        if (value < bar->maximum()) {
            bar->setValue(value);
            bar->setMaximum(maximum);
        } else {
            bar->setMaximum(maximum);
            bar->setValue(value);
        }
    }
    if (bar->value() != value) bar->setValue(value);
    if (bar->pageStep() != pageStep) bar->setPageStep(pageStep);
    const bool enabled = bar->maximum() != 0;
    if (bar->isEnabled() != enabled) bar->setEnabled(enabled);

    const bool folderChanged = !panel->HoldsFolder(page.Folder);
    if (folderChanged) panel->SetFolder(page.Folder);
    if (!folderChanged && !changed) return;
    // A grid in a window not shown yet draws when the window shows, at its size then.
    if (!isVisible() && panel->ViewObject() == MPanelM()) {
        m_gridRedrawAtShow = true;
        return;
    }
    panel->Redraw();
}

void WinTabFolderView::MPrepareSingleView(const ViewerWindowStatus& status, const ViewerStatus& page,
                                          int32_t focused) {
    TavraSingleViewPanel* single = MPanelS();
    if (!single || !single->isHidden()) return;
    // A hidden widget takes its geometry without an event; it gets it when it shows.
    const Coodinates::sRect rect = status.GetPanelRect();
    const QRect target(rect.Left, rect.Top, rect.Width, rect.Height);
    if (!target.isEmpty() && single->geometry() != target) single->setGeometry(target);
    single->PrepareAhead(page.Folder, focused);
}

void WinTabFolderView::MUpdateFInfo(const ViewerStatus& page, const TavraFilePtr& current) {
    // Compared by object, so an unchanged refresh leaves the information window (and its log) alone.
    const TavraFilePtr target = current ? current : std::static_pointer_cast<TavraFile>(page.Folder);
    const std::shared_ptr<FileInfoService> fileInfo = FileInfoService::Current();
    if (fileInfo->Target() != target) fileInfo->SetTarget(target);
}

void WinTabFolderView::MUpdateThumbnails(const ViewerStatusPtr& page) {
    QWidget* shown = GetMainPanel(*page)->ViewObject();
    QImage backdrop;
    qint64 key = 0;
    if (auto* grid = qobject_cast<TavraFileViewPanel*>(shown)) {
        backdrop = grid->Backdrop();
        // The grid tells when its pixels changed: the image's own key moves at every redraw,
        // and a wheel step refreshes the window two to four times over the same pixels.
        key = qint64(grid->BackdropGeneration());
    } else if (auto* single = qobject_cast<TavraSingleViewPanel*>(shown); single && single->Image()) {
        backdrop = single->Image()->Image();
        key = backdrop.cacheKey();
    }
    // Scaling a large backdrop costs more than the rest of an unchanged refresh together.
    const bool same = !backdrop.isNull() && key == m_thumbnailKey && shown == m_thumbnailFrom &&
                      m_thumbnailPage.lock() == page;
    if (!same) {
        page->SetThumbnail(backdrop.isNull() ? nullptr : Picture::FromQImage(RefreshShrunkBackdrop(backdrop)));
        m_thumbnailKey = backdrop.isNull() ? 0 : key;
        m_thumbnailFrom = backdrop.isNull() ? nullptr : shown;
        m_thumbnailPage = page;
    }
    if (KiriTabItem* tab = MTabbar()->CrTab()) tab->Thumbnail = page->GetThumbnail();
}
