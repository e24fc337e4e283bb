#pragma once
// How the editing dialogs and the editing settings store reach the archive text of dictionaries
// and the program's folders.
//
// Threads: ArchiveDict and InitDict on any thread; the folders on the main thread (as SpFolders).
// Failure: InitDict raises a RuntimeException for a damaged archive (the caller decides).
#include <QByteArray>

#include "framework/Dictionary.h"

class FolderItem;

namespace PicEditOutLink {
// The archive of the dictionary; empty for null.
QByteArray ArchiveDict(const DictionaryPtr& dict);
// The dictionary of an archive: a new empty one for empty bytes, nullptr when the first block is
// not a dictionary; raises for a damaged archive.
DictionaryPtr InitDict(const QByteArray& archive);
// A copy of the dictionary through its archive (independent of the original); nullptr for null.
DictionaryPtr CopyDict(const DictionaryPtr& dict);

// The settings folder (created); the null item when none can be had.
FolderItem PrefFolder();
// The user's library overlay folder, where the program writes (created).
FolderItem LibFolder();
// The library that ships with the program; the null item when there is none.
FolderItem ShippedLibFolder();
// For tests: answers this folder as the shipped library instead of the program's (the null item
// puts the program's back). Answers the previous override. Main thread.
FolderItem SetShippedLibFolderForTesting(const FolderItem& folder);
}  // namespace PicEditOutLink
