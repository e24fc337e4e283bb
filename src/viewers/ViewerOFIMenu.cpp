/*
 * Gathers what the clipboard, the selection and the folder allow into a few flags first, then sets
 * the menu items one after another from those flags. Items are looked up by name through
 * MenuAccessors. Some get a flag's value in each pass, on or off; others are only switched on when
 * a condition holds and otherwise keep the state they had. The open-with submenu is filled by a
 * replaceable function that outlives the pass, with OpenApp as the default. The public entry point
 * wraps the whole pass in its exception handling.
 */
#include "viewers/ViewerOFIMenu.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>

#include <exception>

#include "foundation/ErrMng.h"
#include "framework/Hook.h"
#include "picedit/PicEditLastAction.h"
#include "foundation/LogMng.h"
#include "model/FileTypeMng.h"
#include "model/TavraPickUpFolder.h"
#include "viewers/OpenApp.h"
#include "framework/MenuItem.h"
#include "commands/MenuAccessors.h"
#include "commands/PicEditCommands.h"
#include "viewers/ViewerInterface.h"
#include "viewers/ViewerMenuScan.h"
#include "viewers/ViewerMenus.h"
#include "viewers/ViewerWindowStatus.h"

namespace {

const QString kSetMenuSender = QStringLiteral("ViewerOFI");

// The static inside the function is built on first use, and later calls share it. While it holds
// an empty filler, the pass falls back to SetMenuDefaultOpenWith.
Hook<ViewerOptionalFuncsInterface::OpenWithMenuFiller>& SetMenuOpenWithFiller() {
    static Hook<ViewerOptionalFuncsInterface::OpenWithMenuFiller> filler;
    return filler;
}

void SetMenuDefaultOpenWith(QAction* item, const std::vector<FolderItem>& files, bool clear) {
    if (item) OpenApp::SetAppOpenMenuItem(item->menu(), files, clear);
}

// The name must be one that MenuAccessors::Find has an item for, because the result is used
// directly.
void SetMenuEnabled(const char* name, bool enabled) { MenuAccessors::Find(QString::fromLatin1(name))->setEnabled(enabled); }

// Only switches on: an item left out of the list keeps its state, so a condition that may turn
// false belongs in SetMenuEnabled.
void SetMenuEnable(std::initializer_list<const char*> names) {
    for (const char* name : names) SetMenuEnabled(name, true);
}

// Both ends are included: 0 to 7 enables eight items, and a from above to enables none.
void SetMenuEnableArray(const char* arrayName, int from, int to) {
    for (int i = from; i <= to; ++i) MenuAccessors::Find(QString::fromLatin1(arrayName), i)->setEnabled(true);
}

void SetMenuText(const char* name, const QString& text) { MenuAccessors::Find(QString::fromLatin1(name))->setText(text); }

// Every member of the item array, the template included.
void SetMenuEnableMembers(const char* arrayName) {
    for (MenuItem* member : MenuAccessors::Members(QString::fromLatin1(arrayName))) member->setEnabled(true);
}

void SetMenuSortDirection() {
    MenuItem* small = ViewSortSmall();
    MenuItem* big = ViewSortBig();
    // Exactly one check mark is a valid direction and is kept. With none or two, ascending wins:
    // if both are checked, small keeps its mark and big loses it.
    if (small->isChecked() != big->isChecked()) return;
    // Only a checkable action can carry a check mark, so this comes before setChecked.
    small->setCheckable(true);
    big->setCheckable(true);
    small->setChecked(true);
    big->setChecked(false);
}

void SetMenuPictureMenus() {
    // Repeating the last edit needs one to repeat, so this item follows PicEditLastAction, not the
    // command table.
    SetMenuEnabled("MPicLastAction", PicEditLastAction::Get() != nullptr);
    // Every editing command of the table the folder window offers; of an item array every member.
    for (const PicEditCommand& command : PicEditCommands::Rows()) {
        if (!command.OfferedIn(PicEditCommand::FolderWindow)) continue;
        if (command.itemArray)
            SetMenuEnableMembers(command.name);
        else
            SetMenuEnabled(command.name, true);
    }
}

// The files the open-with entries hand to an application. The first must exist (its type picks
// the applications); the rest are taken as the folder listed them, without a stat each: the
// listing drops items that went away, and the application is told of any that went since.
std::vector<FolderItem> SetMenuOpenWithFiles(const TvFList& selection) {
    std::vector<FolderItem> files;
    const int32_t count = selection.Count();
    int32_t i = 0;
    // Stops after the first file that exists, with i already one past it, so the second loop
    // neither repeats that file nor goes back to the missing ones before it.
    for (; i < count && files.empty(); ++i) {
        const TavraFilePtr file = selection.GetFileAtIndex(i);
        if (file && file->Exists()) files.push_back(file->GetFolderItem());
    }
    // The one file found plus those still to come: with 5 selected and the first existing one at
    // index 1, i is 2 and room for 4 is reserved. If none exists, i equals count and the next loop
    // does not run.
    files.reserve(size_t(count - i + 1));
    for (; i < count; ++i) {
        const TavraFilePtr file = selection.GetFileAtIndex(i);
        if (!file) continue;
        // An alias still to be resolved is given no recorded item here, so it takes the branch
        // below, which checks that the file exists and drops it if not.
        const FolderItem recorded = file->ShouldResolveAlias.load() ? FolderItem() : file->RecordedItem();
        if (!recorded.IsNull()) {
            files.push_back(recorded);
        } else if (file->Exists()) {
            files.push_back(file->GetFolderItem());
        }
    }
    return files;
}

// The flags are read once at the top, so all items of a pass are judged by the same selection and
// folder.
void SetMenuPass(ViewerInterface& viewer) {
    const QMimeData* clip = QGuiApplication::clipboard() ? QGuiApplication::clipboard()->mimeData() : nullptr;
    const bool pastePicture = clip && clip->hasImage();
    const TvFList selection = viewer.Selection();
    const bool hasSelection = selection.Count() > 0;
    const TavraFolderPtr folder = viewer.Folder();
    const bool folderMissing = !folder || !folder->Exists();
    const bool hasItems = folderMissing || folder->Count() != 0;
    // A missing folder counts as locked, which keeps FileTrash off and avoids asking a null folder
    // for its item.
    const bool folderLocked = folderMissing || folder->GetFolderItem().Locked();
    const bool inPickup = !folderMissing && std::dynamic_pointer_cast<TavraPickUpFolder>(folder) != nullptr;
    ViewerMenuScan scan;
    // For a missing folder the scan keeps its default values and the selected files are not looked
    // at.
    if (!folderMissing) {
        FileTypeMng::Init();
        scan = ViewerMenuScan::Run(selection, !inPickup);
        // In a pick-up folder the scan's own answer is replaced, so that FileRoot is offered for
        // any selection there.
        if (inPickup) scan.AliasSelected = hasSelection;
    }

    SetMenuEnabled("FileOpen", hasSelection);
    SetMenuEnabled("FileClose", true);
    SetMenuEnabled("FileNew", true);
    SetMenuEnabled("FileAddTab", true);
    // Only where this user may make the folder: an owner's write bit says nothing of a folder
    // owned by another (a root-owned 755 folder), nor of a read-only mount.
    SetMenuEnabled("FileNewFolder", !folderMissing && folder->GetFolderItem().AcceptsNewItems());
    SetMenuEnable({"FileInfo"});
    SetMenuEnabled("FileAddtoFavorite", hasSelection);
    SetMenuEnable({"FileInFinder"});
    SetMenuEnabled("FileRoot", scan.AliasSelected);
    SetMenuEnabled("FileQuickLook", hasSelection);
    // Items in the trash already are not put there again.
    SetMenuEnabled("FileTrash", hasSelection && !folderLocked && !selection.AllInTrash());
    SetMenuEnabled("FileDelPick", hasSelection && inPickup);
    SetMenuEnable({"FileLabel", "FileExport"});
    SetMenuEnabled("FileExportPic", hasSelection);
    if (scan.AnyPicture) SetMenuEnableArray("FileExchangeTo", 0, 2);
    SetMenuEnabled("FileExportHTML", hasItems);
    if (hasSelection) SetMenuEnableArray("FileLabelItem", 0, 7);
    SetMenuEnable({"FilePrintWin"});
    SetMenuEnabled("FilePrintPic", scan.AnyPicture);
    SetMenuEnabled("EditCopy", hasSelection);
    SetMenuEnabled("EditPaste", pastePicture);
    SetMenuEnabled("EditSelectAll", hasItems);
    SetMenuEnabled("EditSelectNone", hasSelection);
    SetMenuEnable({"ViewCustomiseToolBar"});
    const ViewerWindowStatusPtr status = viewer.Status();
    const bool sidebar = status && status->SidebarVisible;
    const bool toolbar = status && status->ToolbarVisible;
    // The title names what choosing the item will do, not the present state: a visible sidebar
    // gives the text for hiding it. Without a status both bars count as hidden.
    SetMenuText("ViewSidebar", sidebar ? QStringLiteral("サイドバーを隠す") : QStringLiteral("サイドバーを表示"));
    SetMenuText("ViewToolbar", toolbar ? QStringLiteral("ツールバーを隠す") : QStringLiteral("ツールバーを表示"));
    SetMenuEnable({"ViewSidebar"});
    // History_Enable answers through these two references; they start as false.
    bool canGoBack = false, canGoForward = false;
    viewer.History_Enable(canGoBack, canGoForward);
    SetMenuEnabled("ViewBack", canGoBack);
    SetMenuEnabled("ViewPrev", canGoForward);
    SetMenuEnable({"ViewGoHome", "ViewPickupFolder", "ViewGoFolder"});
    if (hasItems) {
        SetMenuEnable({"ViewSort"});
        SetMenuEnabled("ViewSortDir", inPickup);
        SetMenuEnable({"ViewSortCDate", "ViewSortExt", "ViewSortLabel", "ViewSortModfDate", "ViewSortName",
                       "ViewSortSize", "ViewSortRnd", "ViewSortSmall", "ViewSortBig"});
    }
    // Runs after the sort items are enabled but does not depend on it: the check marks are put
    // right even when the folder is empty.
    SetMenuSortDirection();
    SetMenuEnable({"ViewDesktop", "ViewComputer", "ViewFavoriteFolder"});
    if (!folderMissing) TavraViewersMng::CreateDirMenu(folder->GetFolderItem());
    if (scan.EditablePicture) SetMenuPictureMenus();
    SetMenuEnabled("SlideStart", hasItems);
    SetMenuEnabled("OptionRenamer", hasSelection);
    {
        MenuItem* openWith = MOptionOpenWith();
        const ViewerOptionalFuncsInterface::OpenWithMenuFiller& filler = SetMenuOpenWithFiller().Get();
        // With nothing selected the filler still runs, on an empty list and with clear set, so
        // applications listed for an earlier selection do not stay in the submenu.
        const std::vector<FolderItem> files = hasSelection ? SetMenuOpenWithFiles(selection) : std::vector<FolderItem>();
        if (filler)
            filler(openWith, files, true);
        else
            SetMenuDefaultOpenWith(openWith, files, true);
        openWith->setEnabled(hasSelection);
    }
    SetMenuEnable({"WindowSetDef"});
}

}  // namespace

namespace ViewerOptionalFuncsInterface {

void ViewerOFI_SetMenu(const ViewerPtr& viewer) {
    if (!viewer) return;
    try {
        LogMng::AddToLog(kSetMenuSender, QStringLiteral("SetMenu"));
        SetMenuPass(*viewer);
    } catch (const std::exception&) {
        ErrMng::LogError(kSetMenuSender, QStringLiteral("SetMenuEnable"));
    } catch (...) {
        ErrMng::LogError(kSetMenuSender, QStringLiteral("SetMenuEnable"));
    }
}

OpenWithMenuFiller SetOpenWithMenuFiller(OpenWithMenuFiller filler) {
    return SetMenuOpenWithFiller().Set(std::move(filler));
}

}  // namespace ViewerOptionalFuncsInterface
