#pragma once
// The folder viewer registry and the folder-viewer settings: every ViewerInterface from its
// making until it closes, in registration order; opening a new viewer on a folder; the home
// folder of this run; the default window and page state new windows start from; the one tool bar
// store of the folder windows; and, at start-up and quit, the settings dictionary
// "Class:FolderViewerMng" with the open viewers ("FolderViewerMng:SavedViewers") and the default
// states ("FolderViewerMng:DefaultViewerStates") in the application preferences.
//
// Threads: main thread only (the settings are plain globals of the main thread).
// Failures: see each operation. Paths compare exactly (byte for byte), as the file system does.
#include <QString>

#include <cstdint>
#include <memory>

#include "framework/Dictionary.h"

class FolderItem;
class QWidget;
class TavraPickUpFolder;
class ToolBarDB;
class ViewerInterface;

namespace FolderViewerMng {
using ViewerPtr = std::shared_ptr<ViewerInterface>;

// ---- Settings ("Class:FolderViewerMng").
// Read and set through these accessors by the preferences window and the windows. Main thread.
bool ShouldCreatePreviewResource();
void SetShouldCreatePreviewResource(bool value);
bool ShouldLoadPDF();
void SetShouldLoadPDF(bool value);
bool ShouldLoadPreviewFromDataFork();
void SetShouldLoadPreviewFromDataFork(bool value);
bool ShouldSaveViewerStates();
void SetShouldSaveViewerStates(bool value);
int32_t OpeningAnimationType();
void SetOpeningAnimationType(int32_t value);
bool ShouldUseSpringFolder();
void SetShouldUseSpringFolder(bool value);
bool ShouldSkipViewNonImgThumb();
void SetShouldSkipViewNonImgThumb(bool value);
// Not stored; combined by XOR with Option (Alt) where folders open.
bool ViewerMng_ShouldOpenInNewWindow();
void SetViewerMng_ShouldOpenInNewWindow(bool value);
// Whether the folder windows (the grid's cells, the list's rows) ask the thumbnailer for a
// picture of the item: every item, since the thumbnailer reads every format it knows and answers
// nothing for the rest; only the pictures of the image format table while
// ShouldSkipViewNonImgThumb is on.
bool ShouldMakeThumbnail(const FolderItem& item);

// ---- Registry.
int32_t ViewerMng_CountViewer();
// Null outside 0 .. count - 1.
ViewerPtr ViewerMng_GetViewerAtIndex(int32_t index);
// Appends the viewer (null ignored); ViewerInterface::New calls it.
void ViewerMng_ViewerRegisterSelf(const ViewerPtr& viewer);
// Removes the first entry that is this very viewer; nothing when it is not registered.
void ViewerMng_UnRegisterViewerSelf(const ViewerInterface* viewer);
// The first viewer whose current folder exists at exactly the item's path; null when none.
ViewerPtr ViewerMng_GetViewerFromFolder(const FolderItem& item);
// The favourites pickup as "お気に入りを開く" shows it: a viewer already showing it is shown
// (`shown` gets it) and null comes back; a pickup that cannot be made is reported ("お気に入りの
// 作成に失敗しました。") and null comes back; else the pickup, for the caller to open.
std::shared_ptr<TavraPickUpFolder> FavoriteToOpen(ViewerPtr* shown = nullptr);
// The first viewer whose window is this very window.
ViewerPtr ViewerMng_GetViewerFromWindow(const QWidget* window);
// The viewer of the frontmost folder window in the activation order (WindowOrder); null when
// no folder window is open or no viewer owns the frontmost one.
ViewerPtr GetFrontViewer();
// Logs, then rebuilds every viewer's window (Reflesh) in list order.
void RefreshAllFolderViewer();

// ---- Opening.
// A pickup (by name, also when missing), an existing item of Mac type "PikF", or a directory;
// a link when its original is one of these.
bool ViewerMng_IsFolderCanOpenViewer(const FolderItem& item);
// A new viewer showing the item, or null (nothing made for an item no viewer can show; a viewer
// whose first Open fails is closed again).
ViewerPtr OpenNewFolderViewer(const FolderItem& item);

// ---- Showing what is open (documents handed over from outside: the command line, a second
// launch).
// The folder window with a tab whose current page shows exactly this folder, in front with that
// tab current (the front-most such window when there are several); null when no tab shows it.
ViewerPtr ShowViewerOfFolder(const FolderItem& folder);
// The item alone selected and scrolled into view in a folder window on its folder, in front: a
// window that shows the folder already (as ShowViewerOfFolder), else a new one. Null when the
// folder cannot be shown.
ViewerPtr ShowItemInFolderWindow(const FolderItem& item);

// ---- Home and computer folders.
// The home folder set for this run when it still exists, else SpFolders::HomeFolder.
FolderItem ViewerMng_HomeFolder();
// Takes an existing directory; anything else leaves the previous one.
void SetHomeFolder(const FolderItem& item);
// "Volumes" at the top of the boot volume when it exists, else the Desktop.
FolderItem ViewerMng_Computerfolder();

// ---- Default state.
// Makes the viewer's layout and current page the defaults of new windows (null: nothing).
void ViewerMng_SetDefaultViewerStates(const ViewerPtr& viewer);
// The defaults dictionary kept for the next start (null when none).
DictionaryPtr DefaultViewerStates();

// ---- The tool bar store over SpFolders::ToolBar ("app.folderView.tool"), made on the first
// call with the starter items (home, Desktop, Pictures) when it holds none; the same afterwards.
std::shared_ptr<::ToolBarDB> ToolBarDB();

// ---- Life cycle.
// Reads the settings, wipes an outdated tool-bar folder, loads the default states and restores
// the saved viewers (or, with openHomeWhenNoneSaved, opens one on the home folder: a launch with
// documents shows those instead). Installs itself as the style's tool bar keeper. What fails
// here reaches the caller.
void InitFolderViewerMng(bool openHomeWhenNoneSaved = true);
// The front viewer (the last saved one, which the start-up leaves in front) is restored and
// shown inside InitFolderViewerMng; the others follow once that window was first exposed (or
// after a short wait when it is not), one per turn of the event loop, in their saved order,
// each placed in the registry before the front one and shown behind the window in front then.
// True while some are still to come.
bool IsRestoringSavedViewers();
// Restores at once whatever the start-up still has to restore (quit, tests).
void FinishRestoringSavedViewers();
// Writes the settings, the open viewers (while ShouldSaveViewerStates) and the default states,
// and the tool bar's order. Viewers still waiting to be restored are restored first, so none is
// lost. A failure ends the saving with the unexpected-error dialog.
void SaveFolderViewerMng();
// Empties the list and drops the default states, the tool bar store and the viewers still
// waiting to be restored; closes no window.
void TerminateFolderViewerMng();
// "FolderViewerMng:".
QString ViewerMng_PrefDirKey();

// Empties the tool-bar folder as a start-up of an older version does: removes the files and
// links directly inside the resolved folder, never following a link; nothing (logged) without
// the folder. Answers how many entries it removed.
int32_t WipeToolBarFolder();

// Everything back to the values of a fresh program start (tests).
void ResetForTesting();
}  // namespace FolderViewerMng
