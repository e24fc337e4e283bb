#pragma once
// The slide-show settings and the start of a show.
//
// The settings are one dictionary (eighteen keys, DefaultPref), kept in the application
// preferences under "Class:SlideShowMng:PrefDict" and, once loaded, held here: every caller of
// SlideMng_GetSlidePrefDict gets the same object. A stored dictionary counts when it holds the
// marker "Class:SlideShowMng" (whatever its value); its missing keys and values of the wrong type
// are then taken from DefaultPref, in place, so no reader fails on a key. SlideMng_SetSlidePrefDict
// does the same to the dictionary it stores.
//
// SlideMng_OpenSlideshowWithTavraFolder plays a folder from its first selected item on, then the
// items before it, in the player window (WinSlideView); the files' items, the slide list and the
// first slide are prepared on workers, so it returns at once and the show starts a moment later. Main thread only.
#include <memory>
#include <vector>

#include "framework/Dictionary.h"
#include "framework/FolderItem.h"

class TavraFile;
class TavraFolder;
using TavraFilePtr = std::shared_ptr<TavraFile>;
using TavraFolderPtr = std::shared_ptr<TavraFolder>;

namespace SlideShowMng {

DictionaryPtr DefaultPref();
DictionaryPtr SlideMng_GetSlidePrefDict();
void SlideMng_SetSlidePrefDict(const DictionaryPtr& dict);
void SlideMng_ResetPref();
// A new settings window, shown (returns at once).
void SlideMng_OpenPrefEditor();
void SlideMng_OpenSlideshowWithTavraFolder(const TavraFolderPtr& folder);

// The folder's items in show order: from the first selected one to the end, then the items before
// it (from the first item when none is selected). Null items are left out.
std::vector<FolderItem> ShowOrder(const TavraFolderPtr& folder);
// The same order as the folder's files, their file items not asked for yet (each costs a look at
// the disk: the player's worker asks).
std::vector<TavraFilePtr> ShowOrderFiles(const TavraFolderPtr& folder);
// Lays DefaultPref under the dictionary: missing keys and values of another type are set to the
// default (Int32 and Double stand for each other). In place.
void MergeDefaults(Dictionary& dict);
// Forgets the dictionary in memory (tests; the next Get loads again).
void ReleasePref();

}  // namespace SlideShowMng
