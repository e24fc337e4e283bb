#pragma once
// The model's entries in the program-wide registries, made once at program start before any
// archive is read or any kept settings folder is asked for (main thread). Registering again
// replaces the earlier entries.
namespace ModelRegistry {
// The archive class numbers of the file and folder kinds, tested by the writer in this order so
// that a kind gets its own number before its base's: 1004 TavraComputerFolder, 1003
// TavraTrashFolder, 1002 TavraPickUpFolder, 1001 TavraDesktopFolder, 1000 TavraFolder (and any
// other kind of folder), 1006 TavraFile. The reader makes 1000, 1002 and 1006 on no item and
// 1001, 1003 and 1004 through their constructors without arguments, then hands each the archived
// path (InitWithArchive).
void RegisterArchiveClasses();
// Forgets the numbers above (tests).
void UnregisterArchiveClasses();
// Gives SpFolders the real folders for its kept Favorite and ToolBar: the live pickup of the
// favourites file (TavraPickUpFolder::ForFile), a plain TavraFolder on the tool-bar folder, and
// TavraFile::Update to bring it up to date.
void InstallFolderFactory();
}  // namespace ModelRegistry
