#pragma once
// The last answers of the editing dialogs: one settings dictionary per editing function name
// ("TurnPictureWithRadian", "ChangeColorHSV", "FilterCustom", "PictureResizer"), kept in
// "PictureEditPrefs.pref" in the settings folder. The file holds the archive of one dictionary
// (function name → its dictionary), nothing else. It is read on first use and written once, at
// quit (SavePicEditPrefCenter), and only when a store exists in memory.
//
// GetDict answers the stored dictionary itself: a dialog that changes it changes what is saved.
// A file that is not a dictionary archive is never replaced: it is kept aside as
// "PictureEditPrefs.pref.bad-<time>" and the user told once; the store then starts empty. Where it
// cannot be moved, the store is not written over it in this run.
//
// Threads: main thread only (the dialogs and the application's start and quit).
// Failure: nothing raises; a store that cannot be had answers none, a failed save is logged and
// leaves the old file as it was.
#include <QByteArray>
#include <QString>

#include "framework/Dictionary.h"

class FolderItem;

namespace PicEditPrefCenter {
// The file's name in the settings folder.
inline constexpr const char* FileName = "PictureEditPrefs.pref";

// The stored dictionary of the function (not a copy); none when the function has no entry (or
// its entry is no dictionary), the settings folder cannot be had or the file cannot be read.
DictionaryPtr GetDict(const QString& functionName);
// Stores the dictionary itself under the name, replacing an earlier entry. A store that was not
// read yet is read first, so other functions' answers in the file are kept; with none to read
// an empty store starts. A null dictionary stores nothing (the store is still started).
void SetDict(const QString& functionName, const DictionaryPtr& dict);
// A new dictionary holding only "EditFunctionName" = the name; not stored.
DictionaryPtr CreateDict(const QString& functionName);
// Writes the store to the file; nothing when no store exists in memory.
void Save();
void SavePicEditPrefCenter();
// Drops the store and the remembered file (module finalisation; tests start again with it).
void ReleasePicEditPrefCenter();

// The store a settings file's bytes hold: the dictionary, or null with the reason in *failure
// (a first block that is no dictionary, a damaged archive). Empty bytes are an empty store.
// Any thread; keeps nothing (the file reader and the fuzz target share it).
DictionaryPtr ReadStore(const QByteArray& bytes, QString* failure = nullptr);
}  // namespace PicEditPrefCenter
