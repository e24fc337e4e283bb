// The moving and sorting commands of a folder window. The moving commands that the application
// also handles answer true even without a viewer, so the application's handler never runs for a
// folder window ("ViewGoFolder" alone passes on when there is no viewer).
#include <QAction>

#include <memory>

#include "foundation/ErrMng.h"
#include "framework/Volumes.h"
#include "model/TavraComputerFolder.h"
#include "model/TavraDesktopFolder.h"
#include "model/TavraFolderMng.h"
#include "model/TavraPickUpFolder.h"
#include "settings/SpFolders.h"
#include "viewers/FolderViewerMng.h"
#include "framework/MenuItem.h"
#include "commands/MenuAccessors.h"
#include "viewers/ViewerBaseWindow.h"
#include "viewers/ViewerInterface.h"
#include "viewers/ViewerOptionalFuncsInterface.h"

namespace OFI = ViewerOptionalFuncsInterface;

namespace {
// Sort keys of ViewerOFI_Sort.
constexpr int kNavSortName = 1;
// These numbers are handed to ViewerOFI_Sort as they stand, so they must match the keys it knows.
// They have gaps and cannot be used as a running index.
constexpr int kNavSortExt = 4;
constexpr int kNavSortSize = 5;
constexpr int kNavSortCDate = 7;
constexpr int kNavSortModfDate = 8;
constexpr int kNavSortDir = 9;
constexpr int kNavSortLabel = 10;
constexpr int kNavSortRandom = 1000;

// Looks the item up by name and reads its mark at each call, so a sort uses the direction set
// last.
bool NavChecked(const char* name) {
    return MenuAccessors::Find(QString::fromLatin1(name))->isChecked();
}
}  // namespace

// Wraps the item in a new folder object and opens it in this window's viewer. It answers false
// without a viewer or for a null item, and the window then stays where it is. The commands below
// drop that answer, because for them the command is handled either way. forMainView chooses which
// TavraFolderMng function builds the folder.
bool ViewerBaseWindow::OpenFolderItem(const FolderItem& item, bool forMainView) {
    const std::shared_ptr<ViewerInterface> viewer = Viewer();
    if (!viewer || item.IsNull()) return false;
    viewer->Open(forMainView ? TavraFolderMng::NewTavraFolderForMainView(item) : TavraFolderMng::NewTavraFolder(item));
    return true;
}

// ---- Moving.

bool ViewerBaseWindow::_ViewGoHome_Action() {
    OpenFolderItem(FolderViewerMng::ViewerMng_HomeFolder(), true);
    return true;
}

bool ViewerBaseWindow::_ViewGoTrash_Action() {
    OpenFolderItem(SpecialFolder::Trash(), true);
    return true;
}

bool ViewerBaseWindow::_ViewComputer_Action() {
    // This folder has a class of its own and is built without a FolderItem, so it bypasses
    // OpenFolderItem and needs its own viewer test.
    if (const std::shared_ptr<ViewerInterface> viewer = Viewer()) viewer->Open(std::make_shared<TavraComputerFolder>());
    return true;
}

bool ViewerBaseWindow::_ViewDesktop_Action() {
    if (const std::shared_ptr<ViewerInterface> viewer = Viewer()) viewer->Open(std::make_shared<TavraDesktopFolder>());
    return true;
}

bool ViewerBaseWindow::_ViewPickupFolder_Action() {
    OpenFolderItem(SpFolders::Pickups(), false);
    return true;
}

bool ViewerBaseWindow::_ViewCustomiseToolBar_Action() {
    OpenFolderItem(SpFolders::ToolBarScripts(), false);
    return true;
}

bool ViewerBaseWindow::_ViewGoFolder_Action() {
    const std::shared_ptr<ViewerInterface> viewer = Viewer();
    // Tested before the folder is asked for, because ViewerOFI_GoFolder works on the viewer; false
    // lets the application's handler take the command.
    if (!viewer) return false;
    // A null item leaves the window on its present folder, and the command still answers true.
    OpenFolderItem(OFI::ViewerOFI_GoFolder(viewer), true);
    return true;
}

// A window already showing the favourites comes to the front instead of a second one showing it.
bool ViewerBaseWindow::_ViewFavoriteFolder_Action() {
    const std::shared_ptr<TavraPickUpFolder> favorite = FolderViewerMng::FavoriteToOpen();
    // An empty pointer means there is nothing for this window to open, which still counts as
    // handled.
    if (!favorite) return true;
    if (const std::shared_ptr<ViewerInterface> viewer = Viewer()) viewer->Open(favorite);
    return true;
}

// ---- Sorting. The direction lives in the check marks of "ViewSortSmall" and "ViewSortBig".

bool ViewerBaseWindow::SortBy(int key) {
    const std::shared_ptr<ViewerInterface> viewer = Viewer();
    if (!viewer) return false;
    // The direction is taken from the mark of "ViewSortBig": sorting by size while it is checked
    // passes key 5 and true, while it is unchecked key 5 and false.
    OFI::ViewerOFI_Sort(viewer, key, NavChecked("ViewSortBig"));
    // A new order need not alter the folder's path, icon size, range in view or update time, which
    // are what ViewerContentsUpdater compares, so the refresh is asked for explicitly.
    ForeceUpdateContents();
    return true;
}

bool ViewerBaseWindow::SortDirection(bool descending) {
    MenuItem* chosen = descending ? ViewSortBig() : ViewSortSmall();
    MenuItem* other = descending ? ViewSortSmall() : ViewSortBig();
    const std::shared_ptr<ViewerInterface> viewer = Viewer();
    if (!viewer) return false;
    // Choosing the direction already marked does nothing, so it also leaves a shuffled order as it
    // is.
    if (chosen->isChecked()) return true;
    // Both marks are set before ViewerOFI_Sort_Reflect, which receives only the viewer and no
    // direction. Clearing the other mark keeps the two items exclusive.
    chosen->SetChecked(true);
    other->SetChecked(false);
    OFI::ViewerOFI_Sort_Reflect(viewer);
    ForeceUpdateContents();
    return true;
}

// The key commands differ only in the number they pass, and each answers false only when there is
// no viewer.
bool ViewerBaseWindow::_ViewSortName_Action() { return SortBy(kNavSortName); }
bool ViewerBaseWindow::_ViewSortDir_Action() { return SortBy(kNavSortDir); }
bool ViewerBaseWindow::_ViewSortCDate_Action() { return SortBy(kNavSortCDate); }
bool ViewerBaseWindow::_ViewSortModfDate_Action() { return SortBy(kNavSortModfDate); }
bool ViewerBaseWindow::_ViewSortLabel_Action() { return SortBy(kNavSortLabel); }
bool ViewerBaseWindow::_ViewSortExt_Action() { return SortBy(kNavSortExt); }
bool ViewerBaseWindow::_ViewSortSize_Action() { return SortBy(kNavSortSize); }
bool ViewerBaseWindow::_ViewSortSmall_Action() { return SortDirection(false); }
bool ViewerBaseWindow::_ViewSortBig_Action() { return SortDirection(true); }

// Shuffles; the direction marks stay as they are.
bool ViewerBaseWindow::_ViewSortRnd_Action() {
    const std::shared_ptr<ViewerInterface> viewer = Viewer();
    if (!viewer) return false;
    // Calls the sort directly and not through SortBy, because a shuffle has no direction to pass.
    OFI::ViewerOFI_Sort(viewer, kNavSortRandom);
    ForeceUpdateContents();
    return true;
}
