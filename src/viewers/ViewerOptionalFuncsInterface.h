#pragma once
// The commands that run on a folder viewer's selection or folder. Each takes the viewer to act on
// first; the module keeps no state between calls. A null viewer does nothing (and answers false
// or a null item where the command answers).
//
// Callers: the folder window's menus, buttons and search field, the panels' keys, clicks and
// drops, the items' contextual menu and the user scripts. A command redraws the viewer only where
// its comment says so; otherwise the caller does.
//
// Threads: main thread only. Work that takes long (conversions, batch edits, exports, opening
// pictures) is posted to the shared background manager (AppBackGround) and runs later.
// Failure: as each command says; most let exceptions reach the calling handler.
#include <QString>

#include <cstdint>
#include <memory>

#include "framework/FolderItem.h"
#include "framework/Picture.h"

class TavraFile;
using TavraFilePtr = std::shared_ptr<TavraFile>;

class ViewerInterface;
class PicEditTask;
using ViewerPtr = std::shared_ptr<ViewerInterface>;

namespace ViewerOptionalFuncsInterface {

// ---- Opening, sorting, view type, search and Quick Look (ViewerOFIOpen.cpp, ViewerOFISort.cpp).

// Opens every selected item: folders and pickups as pages of this viewer (this tab, then new
// tabs), a picture by switching the tab to the single-picture view, the rest handed to
// TavraViewersMng::OpenFolderItems; more than 9 items ask first; missing items are named in one
// closing message.
void ViewerOFI_Open(const ViewerPtr& viewer);
// Sorts the folder's listing in memory by the mode's key (1 name, 4 extension, 5 size, 7 creation
// date, 8 modification date, 9 place, 10 label, 11 creator, 1000 random); other modes change
// nothing. Missing items leave the listing; the selection is cleared. Does not redraw.
void ViewerOFI_Sort(const ViewerPtr& viewer, int32_t mode, bool reverse);
void ViewerOFI_Sort(const ViewerPtr& viewer, int32_t mode);
// Reverses the listing's order; false for an empty folder.
bool ViewerOFI_Sort_Reflect(const ViewerPtr& viewer);
// "single" switches the current page to the single-picture view, anything else to the list;
// true when the view changed. Does not redraw.
bool ViewerOFI_SetViewType(const ViewerPtr& viewer, const QString& viewType);
// Sets the keyword of the search page shown, else opens a new search page.
void ViewerOFI_Search(const ViewerPtr& viewer, const QString& keyword);
// Hides the Quick Look preview when it shows (also for a null viewer), else shows it for the
// first selected item.
void ViewerOFI_QuickLook(const ViewerPtr& viewer);

// ---- File commands (ViewerOFIFiles.cpp).

// Makes a folder under a free form of the name, selects it and redraws; true when it exists.
bool ViewerOFI_CreateFolder(const ViewerPtr& viewer, const QString& name);
// The same with the name "新規フォルダ".
bool ViewerOFI_CreateFolder(const ViewerPtr& viewer);
// Sets the label (0 none, 1 to 7) of the selected items and redraws with every cell drawn again.
void ViewerOFI_SetLabel(const ViewerPtr& viewer, int32_t label);
// Moves the selected items to the trash; true only when some went.
bool ViewerOFI_TrashAll(const ViewerPtr& viewer);
// Opens the rename dialog on the file.
void ViewerOFI_EditName(const ViewerPtr& viewer, const TavraFilePtr& file, const QString& initialText);
// Reveals the selected items (the folder itself without a selection) in the file manager.
void ViewerOFI_ShowInFinder(const ViewerPtr& viewer);
// Opens the folder that holds the first selected alias or pickup entry and selects it there.
void ViewerOFI_ShowRoot(const ViewerPtr& viewer);
// Removes the selected items from the pickup shown; false when the folder is no pickup.
bool ViewerOFI_DelFromPickup(const ViewerPtr& viewer);
// Writes the clipboard's picture into the folder as "NewImg.TIFF" (or a free numbered name).
bool ViewerOFI_PasteImg(const ViewerPtr& viewer);
// Writes the picture into the folder as "NewImg.TIFF" (or a free numbered name).
bool ViewerOFI_CreateImgFile(const ViewerPtr& viewer, const PicturePtr& picture);
// Asks the selected items to make their preview again; false when nothing is selected.
bool ViewerOFI_CreatePreview(const ViewerPtr& viewer);
// Adds the selected items to the favourites pickup.
void ViewerOFI_AddtoFavorite(const ViewerPtr& viewer);

// ---- Conversion, editing, output and other windows (ViewerOFIConvert.cpp, ViewerOFIOutput.cpp).

// Converts the selected pictures in place to the format of the Mac type ("JPEG", "TIFF",
// "PNGf"); true when the conversion was posted.
bool ViewerOFI_ExchangeTo(const ViewerPtr& viewer, const QString& macType);
// Edits every selected picture in place with a copy of the step, as one background batch.
bool ViewerOFI_PostPicEditTask(const ViewerPtr& viewer, const std::shared_ptr<PicEditTask>& step,
                               bool askSettings);
void ViewerOFI_ExportPicture(const ViewerPtr& viewer);
void ViewerOFI_PrintTavraFolder(const ViewerPtr& viewer);
void ViewerOFI_PrintSelection(const ViewerPtr& viewer);
void ViewerOFI_CreateHTML(const ViewerPtr& viewer);
void ViewerOFI_OpenRenamer(const ViewerPtr& viewer);
// The folder chosen in the Go window, a null item when none.
FolderItem ViewerOFI_GoFolder(const ViewerPtr& viewer);
void ViewerOFI_SlideShow(const ViewerPtr& viewer);
void ViewerOFI_SetViewerAsDefault(const ViewerPtr& viewer);
void ViewerOFI_Info_Open();
void ViewerOFI_Info_Close();

}  // namespace ViewerOptionalFuncsInterface
