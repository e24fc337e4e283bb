#pragma once
// Where the program keeps its settings and its data on disk. Every answer is built anew from the
// environment on each call (XDG variables are read each time), except Favorite and ToolBar,
// which are made once and kept until ReleaseKeptFolders. Folders are created when first asked
// for; nothing here deletes anything, and nothing is resolved against the current directory.
//
// Settings folder: $XDG_CONFIG_HOME/com.korvane.tavra4 (else ~/.config/...), mode 0700; where it
// cannot be made, $XDG_RUNTIME_DIR/tavra4tmpSettings (a per-user folder, mode 0700); when
// neither can be had, the fatal message through ErrMng::Error and the null item. Without a
// settings folder the items inside it answer the null item (Favorite nullptr, ToolBar an unkept
// folder on the null item).
//
// Library "TavraLibrary": shipped read-only in <prefix>/share/tavra/TavraLibrary beside the
// executable's folder (or resources/TavraLibrary in the source tree when running from the build
// folder); the program writes into the user overlay $XDG_DATA_HOME/tavra/TavraLibrary (else
// ~/.local/share/...). AppDataFolder, Theme and ToolBarScripts answer overlay folders;
// LibraryItem finds an item in the overlay first, then in the shipped library.
// Main thread only.
#include <QString>

#include <functional>
#include <memory>

class FolderItem;
class TavraFolder;
class TavraPickUpFolder;

namespace SpFolders {
// The settings folder (created).
FolderItem AppPrefFolder();
// "tavra4.pref" in the settings folder (neither created nor tested).
FolderItem AppPrefFile();
// Whether a settings file lies in the usual settings folder, which this does not create: false on
// an account that never ran the program.
bool AppPrefFileFound();
// "作業中のピックアップ" in the settings folder (created).
FolderItem Pickups();
// The favourites pickup "お気に入り.pickup" (made through the factory on first use; kept).
std::shared_ptr<TavraPickUpFolder> Favorite();
// The tool-bar folder "FolderViewerToolBar" (created; made through the factory and kept, and
// brought up to date on later calls).
std::shared_ptr<TavraFolder> ToolBar();
// "Search" in the settings folder (created); the settings folder itself when that is missing.
FolderItem Search();
// The user's library overlay folder (created).
FolderItem AppDataFolder();
// "Theme" and "ToolBarItems" in the overlay (created); null without the overlay.
FolderItem Theme();
FolderItem ToolBarScripts();
// The user's home directory ($HOME when it is absolute, else the account's own), whether or not
// it holds a Desktop folder (the Desktop is SpecialFolder::Desktop, from the XDG user folders);
// the root "/" only when the account has no home directory at all.
FolderItem HomeFolder();
// The nearest folder enclosing the executable whose name ends in ".app" (letter case ignored).
// Where there is none (the usual case here): the installation prefix (the parent of the
// executable's folder when it holds share/tavra) or else the executable's folder (build folder).
FolderItem AppPackage();

// The same rule for a given executable file, without the fallbacks: the null item when no
// enclosing folder below the root ends in ".app".
FolderItem PackageOfExecutable(const FolderItem& executable);
// The shipped library folder; the null item when neither the installed nor the source-tree
// library exists.
FolderItem ShippedLibraryFolder();
// An item of the library by its relative path ("Theme/Default"): the overlay's when it exists,
// else the shipped one when that exists, else the overlay's (where the program would write it).
// The null item for a path that is absolute or holds an empty, "." or ".." component.
FolderItem LibraryItem(const QString& relativePath);

// How the kept folders are made and brought up to date. The settings know folders only by name;
// the folder model installs the real factory at start-up (ModelRegistry::InstallFolderFactory).
// Until then (or with an empty function) Favorite and ToolBar answer nullptr and a kept tool-bar
// folder is handed out as it stands.
struct FolderFactory {
    std::function<std::shared_ptr<TavraFolder>(const FolderItem&)> MakeFolder;
    std::function<std::shared_ptr<TavraPickUpFolder>(const FolderItem&)> MakePickUpFolder;
    // Brings a kept folder up to date (its change test, re-listing it when it changed).
    std::function<void(TavraFolder&)> RefreshFolder;
};
// Answers the previous factory.
FolderFactory SetFolderFactory(FolderFactory factory);
// Drops the kept Favorite and ToolBar folders (module finalisation at quit).
void ReleaseKeptFolders();
}  // namespace SpFolders
