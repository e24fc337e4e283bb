/*
 * Keeps the list of open folder viewers and answers lookups on it by index, window or folder path.
 * Opening and showing build on those lookups: a request for a folder first looks for a tab that
 * already shows it, and ShowItemInFolderWindow makes a new viewer only when that search fails. The
 * list, the settings and the home folder live in function-local statics behind the Detail
 * accessors, which the start-up, restore and quit code changes too. None of it is locked, so calls
 * must stay on the main thread.
 */
#include "viewers/FolderViewerMng.h"

#include <QWidget>

#include <algorithm>
#include <vector>

#include "foundation/ErrMng.h"
#include "foundation/LogMng.h"
#include "framework/Volumes.h"
#include "model/BasicFileInfo.h"
#include "model/TavraFolderMng.h"
#include "model/TavraPickUpFolder.h"
#include "platform/WindowOrder.h"
#include "settings/SpFolders.h"
#include "viewers/FolderViewerMngState.h"
#include "viewers/ViewerInterface.h"

namespace FolderViewerMng {

namespace Detail {
// Made on first use, so no caller depends on the initialisation order of globals. Callers get the
// one shared object by reference, and ResetForTesting assigns a fresh Prefs over it.
Prefs& PrefsSlot() {
    static Prefs prefs;
    return prefs;
}
// The entries are shared pointers, so a registered viewer stays alive at least until it is taken
// out. Code that calls into viewers while walking should walk a copy, because a viewer registering
// or unregistering itself invalidates the iterators of this vector.
std::vector<ViewerPtr>& ViewerList() {
    static std::vector<ViewerPtr> list;
    return list;
}
// A default FolderItem until SetHomeFolder accepts one; ViewerMng_HomeFolder checks it again at
// each call.
FolderItem& HomeFolderSlot() {
    static FolderItem home;
    return home;
}
}  // namespace Detail

// ---- Registry.

int32_t ViewerMng_CountViewer() { return int32_t(Detail::ViewerList().size()); }

ViewerPtr ViewerMng_GetViewerAtIndex(int32_t index) {
    const auto& list = Detail::ViewerList();
    if (index < 0 || index >= int32_t(list.size())) return nullptr;
    return list[size_t(index)];
}

// Duplicates are not filtered: a viewer registered twice is counted twice and needs two removals.
void ViewerMng_ViewerRegisterSelf(const ViewerPtr& viewer) {
    if (viewer) Detail::ViewerList().push_back(viewer);
}

void ViewerMng_UnRegisterViewerSelf(const ViewerInterface* viewer) {
    if (!viewer) return;
    auto& list = Detail::ViewerList();
    const auto it = std::find_if(list.begin(), list.end(), [&](const ViewerPtr& v) { return v.get() == viewer; });
    // Erasing may drop the last reference and destroy the viewer, so a caller must hold its own
    // pointer if it goes on using it.
    if (it != list.end()) list.erase(it);
}

ViewerPtr ViewerMng_GetViewerFromFolder(const FolderItem& item) {
    // A copy: asking a folder may log, and nothing here should see the list change meanwhile.
    const std::vector<ViewerPtr> list = Detail::ViewerList();
    for (const ViewerPtr& viewer : list) {
        const TavraFolderPtr folder = viewer->Folder();
        // A viewer whose folder has gone from the disk is passed over, even when its path equals
        // the one asked for.
        if (!folder->Exists()) continue;
        if (folder->GetFolderItem().NativePathBytes() == item.NativePathBytes()) return viewer;
    }
    return nullptr;
}

// Null has two meanings, told apart by shown: it is set only when an open viewer was brought up.
// On failure it is left untouched, so the caller should pass in a null pointer to see the
// difference.
std::shared_ptr<TavraPickUpFolder> FavoriteToOpen(ViewerPtr* shown) {
    const std::shared_ptr<TavraPickUpFolder> favorite = SpFolders::Favorite();
    if (!favorite) {
        ErrMng::Error(QStringLiteral("お気に入りの作成に失敗しました。"));
        return nullptr;
    }
    if (const ViewerPtr shower = ViewerMng_GetViewerFromFolder(favorite->GetFolderItem())) {
        shower->Show();
        if (shown) *shown = shower;
        return nullptr;
    }
    return favorite;
}

ViewerPtr ViewerMng_GetViewerFromWindow(const QWidget* window) {
    // Without this test a null argument would match the first viewer that has no window.
    if (!window) return nullptr;
    for (const ViewerPtr& viewer : Detail::ViewerList())
        if (viewer->ViewerWindow() == window) return viewer;
    return nullptr;
}

ViewerPtr GetFrontViewer() {
    for (QWidget* window : WindowOrder::Windows()) {
        // Windows of other kinds are skipped, but the first folder window decides: if no viewer
        // owns it the answer is null, and windows further back are not tried.
        if (!qobject_cast<ViewerBaseWindow*>(window)) continue;
        return ViewerMng_GetViewerFromWindow(window);
    }
    return nullptr;
}

void RefreshAllFolderViewer() {
    LogMng::AddToLog(QStringLiteral("FolderViewersMng"), QStringLiteral("全ての一覧ビューアを強制的に再描画します"));
    // Walks a copy, so a viewer that leaves or joins the registry during its rebuild cannot
    // disturb the loop.
    const std::vector<ViewerPtr> list = Detail::ViewerList();
    for (const ViewerPtr& viewer : list) viewer->Reflesh();
}

// ---- Opening.

bool ShouldCreatePreviewResource() { return Detail::PrefsSlot().ShouldCreatePreviewResource; }
void SetShouldCreatePreviewResource(bool value) { Detail::PrefsSlot().ShouldCreatePreviewResource = value; }
bool ShouldLoadPDF() { return Detail::PrefsSlot().ShouldLoadPDF; }
void SetShouldLoadPDF(bool value) { Detail::PrefsSlot().ShouldLoadPDF = value; }
bool ShouldLoadPreviewFromDataFork() { return Detail::PrefsSlot().ShouldLoadPreviewFromDataFork; }
void SetShouldLoadPreviewFromDataFork(bool value) { Detail::PrefsSlot().ShouldLoadPreviewFromDataFork = value; }
bool ShouldSaveViewerStates() { return Detail::PrefsSlot().ShouldSaveViewerStates; }
void SetShouldSaveViewerStates(bool value) { Detail::PrefsSlot().ShouldSaveViewerStates = value; }
int32_t OpeningAnimationType() { return Detail::PrefsSlot().OpeningAnimationType; }
void SetOpeningAnimationType(int32_t value) { Detail::PrefsSlot().OpeningAnimationType = value; }
bool ShouldUseSpringFolder() { return Detail::PrefsSlot().ShouldUseSpringFolder; }
void SetShouldUseSpringFolder(bool value) { Detail::PrefsSlot().ShouldUseSpringFolder = value; }
bool ShouldSkipViewNonImgThumb() { return Detail::PrefsSlot().ShouldSkipViewNonImgThumb; }
void SetShouldSkipViewNonImgThumb(bool value) { Detail::PrefsSlot().ShouldSkipViewNonImgThumb = value; }
bool ViewerMng_ShouldOpenInNewWindow() { return Detail::PrefsSlot().ViewerMng_ShouldOpenInNewWindow; }
void SetViewerMng_ShouldOpenInNewWindow(bool value) { Detail::PrefsSlot().ViewerMng_ShouldOpenInNewWindow = value; }

bool ShouldMakeThumbnail(const FolderItem& item) {
    // With the setting off the answer is true at once, without the image check on the item.
    return !Detail::PrefsSlot().ShouldSkipViewNonImgThumb || BasicFileInfo::FInfo_IsImageFile(item);
}

bool ViewerMng_IsFolderCanOpenViewer(const FolderItem& item) {
    if (item.IsNull()) return false;
    const bool pickupName = item.NativePathBytes().toLower().endsWith(".pickup");
    // A missing item can only qualify by its name: a missing "a.PICKUP" gives true, since the name
    // is lowered first, while a missing "a" gives false.
    if (!item.Exists()) return pickupName;
    if (pickupName) return true;
    if (item.MacType() == QStringLiteral("PikF")) return true;
    if (item.Directory()) return true;
    // A link opens as its original does (the folder factory makes the original's folder).
    if (!item.IsAlias()) return false;
    const FolderItem original = item.Original();
    // The original goes through the same tests, so a link to a pickup or to a directory opens, and
    // a link to a plain text file does not.
    return !original.IsNull() && ViewerMng_IsFolderCanOpenViewer(original);
}

ViewerPtr OpenNewFolderViewer(const FolderItem& item) {
    if (!ViewerMng_IsFolderCanOpenViewer(item)) return nullptr;
    ViewerPtr viewer = ViewerInterface::New();
    const TavraFolderPtr folder = TavraFolderMng::NewTavraFolderForMainView(item);
    // The viewer exists before its folder is opened, so a failed Open must be followed by Close,
    // or an empty viewer would stay behind in the registry.
    if (viewer->Open(folder)) return viewer;
    viewer->Close();
    return nullptr;
}

// ---- Showing what is open.

namespace {
// The tab of the viewer whose current page shows the folder; -1 when none.
int32_t TabShowing(const ViewerPtr& viewer, const QByteArray& folder) {
    const ViewerStatusTablePtr table = viewer->Status() ? viewer->Status()->StatusTable() : nullptr;
    if (!table) return -1;
    // Looks at the current page of each tab, not at its history; with two matching tabs the lower
    // index wins.
    for (int32_t i = 0; i < table->StackCount(); ++i) {
        const ViewerStatusStackPtr stack = table->GetAt(i);
        const ViewerStatusPtr page = stack ? stack->CrStatus() : nullptr;
        if (page && page->Folder && page->Folder->GetFolderItem().NativePathBytes() == folder) return i;
    }
    return -1;
}

void BringToFront(const ViewerPtr& viewer) {
    ViewerBaseWindow* window = viewer->ViewerWindow();
    if (!window) return;
    // Raising alone does not bring a minimised window back, so it is restored first.
    if (window->isMinimized()) window->showNormal();
    window->show();
    window->raise();
    window->activateWindow();
    // In front now, whether or not the window system tells us of the activation.
    WindowOrder::BringToFront(window);
}
}  // namespace

// Unlike ViewerMng_GetViewerFromFolder, this also finds a folder shown in a background tab, and it
// prefers the front-most window to the oldest viewer.
ViewerPtr ShowViewerOfFolder(const FolderItem& folder) {
    if (folder.IsNull()) return nullptr;
    const QByteArray path = folder.NativePathBytes();
    // Front-most first; windows the activation order does not know follow in registry order.
    std::vector<ViewerPtr> order;
    for (QWidget* window : WindowOrder::Windows())
        if (const ViewerPtr viewer = ViewerMng_GetViewerFromWindow(window)) order.push_back(viewer);
    // Adds the viewers not collected yet. With registry A, B, C and only C then A in the
    // activation order, the search runs C, A, B.
    for (const ViewerPtr& viewer : Detail::ViewerList())
        if (std::find(order.begin(), order.end(), viewer) == order.end()) order.push_back(viewer);
    for (const ViewerPtr& viewer : order) {
        if (viewer->IsClosed()) continue;
        const int32_t tab = TabShowing(viewer, path);
        if (tab < 0) continue;
        const ViewerStatusTablePtr table = viewer->Status()->StatusTable();
        // Switching and redrawing are needed only when another tab is current; otherwise the
        // window just comes to the front.
        if (table->CrIndex() != tab) {
            table->ChangeStack(tab);
            viewer->Redraw(true);
        }
        BringToFront(viewer);
        return viewer;
    }
    return nullptr;
}

ViewerPtr ShowItemInFolderWindow(const FolderItem& item) {
    const FolderItem folder = item.Parent();
    if (folder.IsNull()) return nullptr;
    // An open window is reused before a new one is made; both calls may give null, and only then
    // does the whole request fail.
    ViewerPtr viewer = ShowViewerOfFolder(folder);
    if (!viewer) viewer = OpenNewFolderViewer(folder);
    if (!viewer) return nullptr;
    viewer->Update();
    const TavraFolderPtr shown = viewer->Folder();
    const QByteArray name = item.NameBytes();
    // Contents are numbered from 1, so the last valid number is the count itself. If no name
    // matches, the loop ends without selecting and the folder window is still shown.
    for (int32_t number = 1, count = shown->Count(); number <= count; ++number) {
        const TavraFilePtr file = shown->GetContentsAtNum(number);
        // Comparing names is enough, as both items lie in the same folder. The bytes must match
        // exactly, so "A.png" does not find "a.png".
        if (!file || file->RecordedItem().NameBytes() != name) continue;
        viewer->SelectAtNum(number, false, true);
        viewer->FocusAtNum(number);
        break;
    }
    viewer->Redraw(true);
    BringToFront(viewer);
    return viewer;
}

// ---- Home and computer folders.

FolderItem ViewerMng_HomeFolder() {
    const FolderItem& home = Detail::HomeFolderSlot();
    // Checked at each call and not just when set, so a home folder deleted during the run falls
    // back to the standard one.
    if (!BasicFileInfo::CheckBasicalFileErr(home)) return home;
    return SpFolders::HomeFolder();
}

void SetHomeFolder(const FolderItem& item) {
    // A rejected item is dropped silently; a caller that needs to know must compare
    // ViewerMng_HomeFolder afterwards.
    if (BasicFileInfo::CheckBasicalFileErr(item) || !item.Directory()) return;
    Detail::HomeFolderSlot() = item;
}

FolderItem ViewerMng_Computerfolder() {
    const FolderItem volumes = FolderItem::Volume(0).Child(QStringLiteral("Volumes"));
    if (!BasicFileInfo::CheckBasicalFileErr(volumes)) return volumes;
    return SpecialFolder::Desktop();
}

// ---- Default state.

void ViewerMng_SetDefaultViewerStates(const ViewerPtr& viewer) {
    if (!viewer) return;
    // The order matters: the viewer's state becomes the defaults first, and the dictionary read
    // back next is what SaveFolderViewerMng writes for the next start.
    viewer->Status()->ToDefault(true);
    Detail::DefaultStatesSlot() = ViewerWindowStatus::GetDefaults(true);
}

DictionaryPtr DefaultViewerStates() { return Detail::DefaultStatesSlot(); }

QString ViewerMng_PrefDirKey() { return QStringLiteral("FolderViewerMng:"); }

}  // namespace FolderViewerMng
