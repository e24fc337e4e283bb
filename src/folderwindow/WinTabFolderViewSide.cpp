// The folder window's tool bar, side bar and separator events. Each handler writes the viewer's
// state and asks for a redraw; the refresh brings the controls in line. The equality tests keep
// the events the refresh itself raises (slider, tree, list) from writing or redrawing again.
#include <QLabel>
#include <QSlider>
#include <QToolButton>

#include <algorithm>

#include "controls/RoundedEditFieldBG.h"
#include "folderwindow/FolderViewerSep.h"
#include "controls/ProjectCursors.h"
#include "folderwindow/FolderWindowPicButtons.h"
#include "folderwindow/WinTabFolderView.h"
#include "model/TavraFolder.h"
#include "model/TavraFolderMng.h"
#include "panels/FolderViewerDirTree.h"
#include "panels/KiriFolderTreeListItem.h"
#include "panels/TavraFileViewPanel.h"
#include "panels/TavraFolderListbox.h"
#include "style/FolderViewerItemContext.h"
#include "style/FolderViewerToolBar.h"
#include "viewers/FolderViewerSpotlightInput.h"
#include "viewers/ViewerInterface.h"
#include "viewers/ViewerOptionalFuncsInterface.h"

namespace {

// Margins that keep the tool bar's items clear of the window's own controls on it: slider, back
// and forward, view modes at the left, the search field at the right.
constexpr int32_t kSideToolbarMarginLeft = 257;
constexpr int32_t kSideToolbarMarginRight = 165;
// A side bar released narrower than this collapses.
constexpr int32_t kSideCollapseWidth = 70;
// The least height the tree above and the preview box below the side bar's separator keep.
constexpr int32_t kSideSepVKeep = 100;
constexpr int32_t kSideSepMaxX = 400;

ViewerStatusPtr SideCurrentPage(const std::shared_ptr<ViewerInterface>& viewer) {
    if (!viewer) return nullptr;
    const ViewerWindowStatusPtr status = viewer->Status();
    return status ? status->GetStatus() : nullptr;
}

}  // namespace

// ---- Tool bar.

void WinTabFolderView::MToolbar_Open(FolderViewerToolBar* bar) {
    bar->MarginLeft = kSideToolbarMarginLeft;
    bar->MarginRight = kSideToolbarMarginRight;
}

void WinTabFolderView::SpotlightEFBG_Open(RoundedEditField::FieldBG* field) { field->SetEF(EFSpotlightInput()); }

void WinTabFolderView::EFSpotlightInput_Open(FolderViewerSpotlightInput*) {
    // Typed keys belong to the window's key handling, not to the search field, until the user
    // clicks into the field.
    setFocus(Qt::OtherFocusReason);
}

void WinTabFolderView::MBack_Action(QToolButton*) {
    const std::shared_ptr<ViewerInterface> viewer = Viewer();
    if (!viewer) return;
    const ViewerStatusPtr page = SideCurrentPage(viewer);
    if (page && page->SingleView) {
        // Back from one picture is the grid of the same page; the history stays where it is.
        ViewerOptionalFuncsInterface::ViewerOFI_SetViewType(viewer, QString());
        viewer->Redraw();
        return;
    }
    viewer->History_Back();
}

void WinTabFolderView::MPrev_Action(QToolButton*) {
    if (const std::shared_ptr<ViewerInterface> viewer = Viewer()) viewer->History_Prev();
}

void WinTabFolderView::MIconSize_MouseExit(QSlider*) {}

void WinTabFolderView::MIconSize_ValueChanged(QSlider* slider) {
    const int32_t value = slider->value();
    const std::shared_ptr<ViewerInterface> viewer = Viewer();
    const ViewerStatusPtr page = SideCurrentPage(viewer);
    if (page && page->IconSize != value) {
        page->IconSize = value;
        viewer->Redraw();
    }
    // The form the label is built with, so that it reads the same before and after a drag.
    if (QLabel* label = STSize()) label->setText(QStringLiteral("表示サイズ : ") + QString::number(value));
}

void WinTabFolderView::BBViewModeM_Action(QToolButton* button) {
    if (!button->isChecked()) return;
    const std::shared_ptr<ViewerInterface> viewer = Viewer();
    const ViewerStatusPtr page = SideCurrentPage(viewer);
    if (!page || !page->SingleView) return;
    ViewerOptionalFuncsInterface::ViewerOFI_SetViewType(viewer, QString());
    viewer->Redraw();
}

void WinTabFolderView::BBViewModeM_Open(QToolButton* button) {
    button->setIcon(button->isChecked() ? FolderWindowPicButtons::PicButtonMulti2()
                                        : FolderWindowPicButtons::PicButtonMulti());
}

void WinTabFolderView::BBViewModeS_Action(QToolButton* button) {
    if (!button->isChecked()) return;
    const std::shared_ptr<ViewerInterface> viewer = Viewer();
    const ViewerStatusPtr page = SideCurrentPage(viewer);
    if (!page || page->SingleView) return;
    ViewerOptionalFuncsInterface::ViewerOFI_SetViewType(viewer, QStringLiteral("single"));
    viewer->Redraw();
}

void WinTabFolderView::BBViewModeS_Open(QToolButton* button) {
    button->setIcon(button->isChecked() ? FolderWindowPicButtons::PicButtonSingle2()
                                        : FolderWindowPicButtons::PicButtonSingle());
}

// ---- Side bar.

void WinTabFolderView::MDirList_Open(FolderViewerDirTree* tree) {
    // Files of any type may be dropped on a row; the tree moves them itself.
    tree->setAcceptDrops(true);
    tree->viewport()->setAcceptDrops(true);
    tree->Init(false);
}

void WinTabFolderView::MDirList_Change(FolderViewerDirTree*, const std::shared_ptr<KiriFolderTreeListItem>& item) {
    if (!item) return;
    const FolderItem chosen = item->GetFolderItem();
    if (chosen.IsNull()) return;
    const TavraFolderPtr folder = TavraFolderMng::NewTavraFolderForMainView(chosen);
    if (!folder || folder->GetFolderItem().IsNull()) return;
    const std::shared_ptr<ViewerInterface> viewer = Viewer();
    if (!viewer) return;
    const ViewerStatusPtr page = SideCurrentPage(viewer);
    const TavraFolderPtr shown = page ? page->Folder : nullptr;
    // Exact comparison: on a file system that tells case apart, "Photos" and "photos" are two
    // folders, and the tree's row for the other one must open it.
    if (shown && shown->Exists() &&
        shown->GetFolderItem().AbsolutePath() == folder->GetFolderItem().AbsolutePath())
        return;
    viewer->Open(folder);
    viewer->Redraw();
}

void WinTabFolderView::MDirList_DragExit(FolderViewerDirTree*, const QMimeData*, int32_t) {
    // The highlight followed the pointer without opening anything; left where the drag last was,
    // a click on that row would change no selection and open nothing.
    if (const ViewerStatusPtr page = SideCurrentPage(Viewer())) MUpdateDirList(*page);
}

int32_t WinTabFolderView::PreviewListIndex(const TavraFolderListbox* list) {
    const QModelIndexList selected = list->selectionModel() ? list->selectionModel()->selectedIndexes()
                                                            : QModelIndexList();
    return selected.isEmpty() ? -1 : selected.first().row();
}

void WinTabFolderView::MPreviewS_FileChanged(TavraFolderListbox* list) {
    const std::shared_ptr<ViewerInterface> viewer = Viewer();
    if (!viewer) return;
    const int32_t row = viewer->Folder()->GetFocusedNum() - 1;
    if (PreviewListIndex(list) == row) return;
    if (row < 0 || row >= list->count()) {
        list->clearSelection();
        return;
    }
    list->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
}

void WinTabFolderView::MPreviewS_Change(TavraFolderListbox* list) {
    const std::shared_ptr<ViewerInterface> viewer = Viewer();
    if (!viewer) return;
    const int32_t number = PreviewListIndex(list) + 1;
    if (viewer->Folder()->GetFocusedNum() == number) return;
    if (viewer->SelectAtNum(number, false, true)) viewer->Redraw();
}

// ---- Separators.

void WinTabFolderView::MSidebarSepV_Open(FolderViewerSep* sep) {
    sep->IsLockX = true;
    sep->DragMinY = kSideSepVKeep;
}

bool WinTabFolderView::MSidebarSepV_MouseDown(FolderViewerSep* sep, int32_t, int32_t) {
    // The side bar's height changes with the window: the lower limit is taken at every press.
    if (QWidget* parent = sep->parentWidget()) sep->DragMaxY = parent->height() - kSideSepVKeep;
    return true;
}

void WinTabFolderView::MSidebarSepV_MouseDrag(FolderViewerSep* sep, int32_t, int32_t) {
    const std::shared_ptr<ViewerInterface> viewer = Viewer();
    if (!viewer) return;
    // The preview box spans from the separator's lower edge to the window's bottom.
    const int32_t top = sep->mapTo(Surface(), QPoint(0, 0)).y();
    const int32_t size = Surface()->height() - (top + sep->height());
    const ViewerWindowStatusPtr status = viewer->Status();
    if (status->PreviewboxSize == size) return;
    status->PreviewboxSize = size;
    viewer->Redraw();
}

void WinTabFolderView::MSideSep_Open(FolderViewerSep* sep) {
    sep->IsLockY = true;
    sep->setCursor(ProjectCursors::HandCURS());
    sep->DragMinX = 0;
    sep->DragMaxX = kSideSepMaxX;
}

bool WinTabFolderView::MSideSep_MouseDown(FolderViewerSep*, int32_t, int32_t) { return true; }

void WinTabFolderView::MSideSep_MouseDrag(FolderViewerSep* sep, int32_t, int32_t) {
    const std::shared_ptr<ViewerInterface> viewer = Viewer();
    if (!viewer) return;
    const int32_t x = sep->mapTo(Surface(), QPoint(0, 0)).x();
    const ViewerWindowStatusPtr status = viewer->Status();
    // Dragging the separator out from the left edge brings a hidden side bar back.
    if (status->SidebarVisible && status->SidebarWidth == x) return;
    status->SidebarVisible = true;
    status->SidebarWidth = x;
    viewer->Redraw();
}

void WinTabFolderView::MSideSep_MouseUp(FolderViewerSep* sep, int32_t, int32_t) {
    const std::shared_ptr<ViewerInterface> viewer = Viewer();
    if (!viewer) return;
    if (sep->mapTo(Surface(), QPoint(0, 0)).x() >= kSideCollapseWidth) return;
    const ViewerWindowStatusPtr status = viewer->Status();
    status->SidebarVisible = false;
    status->SidebarWidth = 0;
    viewer->Redraw();
}

// ---- Grid panel.

void WinTabFolderView::MPanelM_Open(TavraFileViewPanel* panel) { panel->setAcceptDrops(true); }

void WinTabFolderView::MPanelM_ContextualMouseDown(TavraFileViewPanel* panel, int32_t x, int32_t y,
                                                   int32_t itemNum) {
    struct ContextualPress {
        bool& flag;
        explicit ContextualPress(bool& f) : flag(f) { flag = true; }
        ~ContextualPress() { flag = false; }
    } pressing(m_contextualPress);
    MPanelM_MouseDown(panel, x, y, itemNum);
}

bool WinTabFolderView::MPanelM_MouseDown(TavraFileViewPanel*, int32_t, int32_t, int32_t) {
    if (!m_contextualPress) return false;
    FolderViewerItemContext* menu = PanelContextMenu();
    if (!menu) return false;
    menu->CreateMenuFor(Viewer());
    menu->Open();
    return true;
}
