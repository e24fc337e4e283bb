#pragma once
// TavraFolderMng: the one place where a FolderItem becomes a folder object of the right kind
// (trash, computer, Desktop, pickup or plain folder), and the owner of the folder settings kept
// in the application preferences as the dictionary "Class:TavraFolder".
//
// Which kind an item gives, the first rule that holds deciding:
//   1. no item                          a plain folder on no item
//   2. name ".Trash" (letter case ignored), or the home trash folder itself or its "files"
//      folder (where the freedesktop trash keeps the items)       the trash folder
//   3. the folder "Volumes" at the top of the boot volume (FolderItem::Volume(0)); the boot
//      volume itself stays a plain folder                          the computer folder
//   4. exactly the path of SpecialFolder::Desktop                  the Desktop folder
//   5. a link (the platform's alias file) whose chain ends at an item     the folder of that
//      original, by these rules: a link to a folder opens the folder itself
//   6. a name whose last 7 bytes are ".pickup" (ASCII letter case ignored)   the pickup folder
//      (the one shared object of that file)
//   7. anything else (a dangling or looping link included)         a plain folder
// The loader reaches plain folders and the Desktop only. Nothing is listed here.
//
// The settings are plain globals of the main thread, as every caller (start-up, quit, the
// preferences window, the roads that open folders) runs there. A change of LoaderType affects
// folders made afterwards only.
#include <QString>

#include <cstdint>
#include <memory>

class FolderItem;
class TavraFolder;
using TavraFolderPtr = std::shared_ptr<TavraFolder>;
class TavraFolderLoader;
using TavraFolderLoaderPtr = std::shared_ptr<TavraFolderLoader>;

namespace TavraFolderMng {

// ---- Settings, stored under these very names; read and set through these accessors. Main thread.
// Shown and set by the preferences window only; 128 until the preferences are read.
int32_t PICTResourcePreviewSize();
void SetPICTResourcePreviewSize(int32_t value);
// Stored and restored, read by nobody else; false until InitTavraFolderMng makes them true.
bool ShouldCreatePICTResouce();
void SetShouldCreatePICTResouce(bool value);
bool ShouldCreateResourceForkAutomaticaly();
void SetShouldCreateResourceForkAutomaticaly(bool value);
// The filters of folders opened in folder windows: "recursive", "img", "file", "imgAndFolder",
// "invisible"; anything else (the empty text, "default") keeps the loader's defaults.
QString LoaderType();
void SetLoaderType(const QString& value);
// Shown and set by the preferences window only.
bool LoadPreviewWithGCD();
void SetLoadPreviewWithGCD(bool value);
// Bytes; 3145728 until the preferences say otherwise.
int32_t LoadPreviewWithGCDMinSize();
void SetLoadPreviewWithGCDMinSize(int32_t value);

// The folder for the item (see the rules above). A null loader means the kind's default
// listing. Never null; what a kind's constructor raises reaches the caller.
TavraFolderPtr NewTavraFolder(const FolderItem& item, const TavraFolderLoaderPtr& loader = nullptr);
// Whether the item is the trash by rule 2 above: a folder of that item is the trash folder.
bool IsTrashItem(const FolderItem& item);
// The name the user sees for a folder item: the kind's own name for the trash, the Desktop and
// the computer folder, else the item's display name (FolderItem::DisplayName). Asks nothing
// but the item's name and path, so menus may call it for every entry.
QString DisplayNameOf(const FolderItem& item);
// NewTavraFolder with a fresh loader whose filters follow LoaderType.
TavraFolderPtr NewTavraFolderForMainView(const FolderItem& item);
// The loader NewTavraFolderForMainView hands on for a LoaderType value (compared without regard
// to letter case).
TavraFolderLoaderPtr NewLoaderForType(const QString& loaderType);

// Start-up, after the preference store is open: resets the three PICT/resource settings to their
// step values and reads "Class:TavraFolder". A missing store, a dictionary without its marker key
// or with "Info:LeastVer" 101 or more is ignored whole, silently. A marked dictionary that lacks
// "Info:LeastVer", "PICTResourcePreviewSize", "ShouldCreatePICTResouce" or
// "ShouldCreateResourceForkAutomaticaly" raises KeyNotFoundException to the caller; the settings
// read before the missing key keep their new values. The other three keys default silently.
void InitTavraFolderMng();
// Quit: stores the nine keys (marker, versions 100, the six settings) as a new dictionary,
// replacing whatever was stored; nothing happens while the store is not open.
void SaveTavraFolderMng();
// Puts every setting back to its value at program start (tests, and a fresh start-up).
void ResetTavraFolderMng();

}  // namespace TavraFolderMng
