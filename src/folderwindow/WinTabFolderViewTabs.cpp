// The folder window's tab bar events and the drops on its tabs and folder tree.
//
// The bar changes itself first and reports it; the handlers bring the viewer's tab table into
// step. The refresh adds, removes and selects tabs with the same events, so the handlers tell the
// user's change from the refresh's own by comparing the number of tabs with the number of stacks.
#include <QMimeData>

#include <exception>
#include <vector>

#include "controls/FolderViewerTabBar.h"
#include "controls/KiriTabBar.h"
#include "folderwindow/WinTabFolderView.h"
#include "foundation/ErrMng.h"
#include "framework/DroppedFiles.h"
#include "framework/ScopedOptionKey.h"
#include "model/TavraFolder.h"
#include "viewers/FolderViewerMng.h"
#include "viewers/ViewerInterface.h"
#include "viewers/ViewerStatusTable.h"

namespace {
const QString kTabsDropSender = QStringLiteral("WinTabFolder.MDirList.DropObject");

// Lets the viewer give up the tab's history: the tab goes when others remain; a window giving
// away its only tab closes with its viewer.
void TabsReleaseStack(ViewerInterface& viewer, int32_t index) {
    const ViewerStatusTablePtr table = viewer.Status()->StatusTable();
    if (table->StackCount() > 1) {
        table->RemoveStack(index);
        viewer.Redraw();
    } else {
        viewer.Close();
    }
}
}  // namespace

void WinTabFolderView::MTabbar_Open(FolderViewerTabBar* bar) {
    // Files of any type may land on a tab.
    bar->setAcceptDrops(true);
}

void WinTabFolderView::MTabbar_TabAdded(FolderViewerTabBar* bar, KiriTabItem* tab) {
    const std::shared_ptr<ViewerInterface> viewer = Viewer();
    if (!viewer) return;
    // Fewer stacks than tabs: the user's add-tab item appended it. Otherwise the refresh is
    // appending tabs to match the table.
    if (viewer->Status()->StatusTable()->StackCount() >= bar->TabCount()) return;
    if (!viewer->OpenTab(nullptr)) bar->RemoveTab(bar->IndexOf(tab));
}

void WinTabFolderView::MTabbar_TabChanged(FolderViewerTabBar* bar, KiriTabItem*, KiriTabItem* current) {
    const std::shared_ptr<ViewerInterface> viewer = Viewer();
    if (!viewer) return;
    viewer->Status()->StatusTable()->ChangeStack(bar->IndexOf(current));
    viewer->Redraw();
}

bool WinTabFolderView::MTabbar_TabRemoving(FolderViewerTabBar* bar, KiriTabItem* tab, int32_t) {
    const std::shared_ptr<ViewerInterface> viewer = Viewer();
    if (!viewer) return false;
    // As many tabs as stacks: the user asked to close this one. The viewer removes its stack
    // (never the last) and the refresh then removes the surplus tab, so the bar keeps it here.
    if (bar->TabCount() - 1 < viewer->Status()->StatusTable()->StackCount()) {
        viewer->CloseTab(bar->IndexOf(tab));
        return true;
    }
    return false;
}

void WinTabFolderView::MTabbar_TabRemoved(FolderViewerTabBar*, KiriTabItem*) {
    if (const std::shared_ptr<ViewerInterface> viewer = Viewer()) viewer->Redraw();
}

void WinTabFolderView::MTabbar_TabReordered(FolderViewerTabBar*, KiriTabItem*, int32_t from, int32_t to) {
    const std::shared_ptr<ViewerInterface> viewer = Viewer();
    if (!viewer) return;
    // The table's reordering keeps the current stack current, as the bar's own does.
    viewer->Status()->StatusTable()->Order(from, to);
    viewer->Redraw();
}

void WinTabFolderView::MTabbar_TabTearoff(FolderViewerTabBar*, KiriTabItem*, int32_t index,
                                          KiriTabBar* destination, int32_t insertAt) {
    // Held for the whole move: giving away the only tab unregisters and closes this viewer.
    const std::shared_ptr<ViewerInterface> viewer = Viewer();
    if (!viewer) return;
    // The history object itself moves, with all its pages and its position.
    const ViewerStatusStackPtr stack = viewer->Status()->StatusTable()->GetAt(index);
    // Checked before anything is made: a new viewer would otherwise stay registered unshown.
    if (!stack) return;

    if (destination) {
        const std::shared_ptr<ViewerInterface> target =
            FolderViewerMng::ViewerMng_GetViewerFromWindow(destination->window());
        if (!target || target == viewer) return;
        TabsReleaseStack(*viewer, index);
        target->Status()->StatusTable()->InsertStack(stack, true, insertAt);
        target->Redraw();
        return;
    }

    const std::shared_ptr<ViewerInterface> made = ViewerInterface::New();
    TabsReleaseStack(*viewer, index);
    made->Status()->StatusTable()->ReplaceStack(0, stack);
    // Its first refresh shows the new window.
    made->Redraw();
}

void WinTabFolderView::MTabbar_DropObject(FolderViewerTabBar*, const QMimeData* item, int32_t, int32_t action) {
    // The bar has made the tab under the pointer current: the viewer's folder is that tab's.
    const std::shared_ptr<ViewerInterface> viewer = Viewer();
    if (!viewer) return;
    const TavraFolderPtr folder = viewer->Folder();
    if (!folder) return;
    try {
        const std::vector<FolderItem> items = DroppedLocalFiles(item);
        // Web addresses and other data are no files: nothing to hand over.
        if (items.empty()) return;
        // Window managers keep the Alt-drag for moving windows: Ctrl's copy stands for Option.
        const ScopedOptionKey copy(action == Qt::CopyAction);
        // The folder's kind decides: moved in, to the Trash, added to a pickup, or refused.
        folder->MoveFInto(items);
    } catch (...) {
        QString name;
        try {
            name = folder->DisplayName();
        } catch (...) {
        }
        ErrMng::LogError(kTabsDropSender, QStringLiteral("ファイルの移動に失敗しました(to=") + name + QStringLiteral(")"));
    }
}

void WinTabFolderView::MDirList_DropObject(FolderViewerDirTree* tree, const QMimeData* item, int32_t, int32_t action) {
    // The tree moves what lands on its rows itself (FolderViewerDirTree::DropOnRow: local files
    // only, the copy action or Option copies, failures logged under this handler's sender);
    // acting here as well would move the same files twice. It has done so by now, questions
    // answered: whether the files went or not, the drag is over and the tree shows the page's
    // folder again, as when a drag leaves it.
    MDirList_DragExit(tree, item, action);
}
