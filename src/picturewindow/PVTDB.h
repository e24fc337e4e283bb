#pragma once
// The registry of everything open in picture windows: the opened pictures (PVTItem), at most one
// per file, in tab order, and the tab strips of the open picture windows in the order they opened.
// A strip's tabs are the registered items whose Panel() is that strip, in registry order; moving a
// tab means moving its item here. The registry decides into which window a file opens and, when
// the program quits, asks every picture window to close.
//
// Files match when their absolute paths are equal, byte for byte (paths compare with letter case
// on Linux, so "IMG.jpg" beside "img.jpg" are two pictures). Items made from a picture without a
// file never match. Items and strips compare by identity. Indexes are 0-based; an index outside a
// list answers nothing.
//
// Ownership: the registry holds its items (std::shared_ptr); strips are held by their windows and
// only referred to here (see PVTStrip.h for how a strip leaves).
// Threads: opening, windows and strips belong to the main thread. The lists are guarded by one
// mutex, so the lookups (Count, GetItemAtIndex, FindOpenItem, the strip counts and lookups) may be
// called on workers; the mutex is never held while an item, strip or window is called.
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

#include "framework/Picture.h"
#include "tasks/PVTPictureSource.h"

class FolderItem;
class PVTItem;
using PVTItemPtr = std::shared_ptr<PVTItem>;
class PVTStrip;
class PVTWindow;

class TaskMng;

namespace PVTDB {

// Module life: both lists start empty; Release drops them (items that nothing else holds end).
void InitPVTDB();
void ReleasePVTDB();

// The open item of the file, else a new registered item made from the file and the picture (the
// item reads the file when no picture is given). Nothing when both are null, or when the new item
// could not be initialised (no picture); such an item is not registered. Main thread.
PVTItemPtr NewPVTItem(const FolderItem& file, const PicturePtr& picture);
// Appends the item (no check for duplicates).
void AddItem(const PVTItemPtr& item);
int32_t Count();
PVTItemPtr GetItemAtIndex(int32_t index);
// The registered item of the file (same absolute path), or nothing. Any thread.
PVTItemPtr FindOpenItem(const FolderItem& file);
// Moves the item to that place among the tabs of its strip; an index at or beyond the strip's
// other tabs makes it the strip's last tab and the registry's last entry. Ignored for nothing
// and for an item that is not registered.
void PVTDB_SetItemIndex(const PVTItemPtr& item, int32_t index);
PVTItemPtr PVTDB_GetItemOnPanelAtIndex(const PVTStrip* strip, int32_t index);
int32_t PVTDB_CountItemOnPanel(const PVTStrip* strip);
// Takes the first occurrence out; nothing when absent. An item that still has queued work
// (a save) is remembered until that work has let it go, so that opening its file again waits
// for the work (PendingItemFor).
void PVTDB_RemoveItem(const PVTItemPtr& item);
// The strip list: append (ignored for nullptr), remove the first occurrence, count, lookup.
void PVTDB_RegistPanelSelf(PVTStrip* strip);
void PVTDB_UnRegistPanelSelf(PVTStrip* strip);
int32_t PVTDB_CountPanel();
PVTStrip* PVTDB_GetPanelAtIndex(int32_t index);

// Opens the file in the default picture window: its open item or a new one goes into its own
// strip, else into the last registered strip while that has room and tabs are on, else into a
// new window; the window is shown and the item's tab selected. A file that gives no picture does
// nothing. `decoded` is the file's picture when the caller has read it already (the opening
// task decodes on its worker); null makes the item read the file. Main thread.
void PVTDB_OpenFWithDefaultPVTWin(const FolderItem& file, const PicturePtr& decoded = nullptr);
// The same for a file whose reduced picture the caller has read (PVTPictureSource::ReducedOf):
// a new item shows it at once and reads the full picture on its queue. Main thread.
void PVTDB_OpenFWithReduced(const FolderItem& file, const PVTPictureSource::ReducedPicture& reduced);
// A new picture window (through PVTWindowFactory); nullptr when none could be made. Main thread.
PVTWindow* PVTDB_OpenNewPVTWin();
// Asks every picture window to close, front-most first (the activation order; windows outside
// it follow in the order their strips registered), and stops at the first window that stays
// open: true then (the quit is cancelled; earlier windows stay closed). False when all closed or
// there was none. Main thread.
bool CancelClosePVTDB();

// An item that left the registry while work queued for it still holds it, for the file; nothing
// when there is none. Any thread.
PVTItemPtr PendingItemFor(const FolderItem& file);

// The queues that hold the user's work now (a save in progress or queued, shown in the progress
// window), of the registered items and of those that left it (a tab closed while its save runs).
// Any thread.
std::vector<std::shared_ptr<TaskMng>> PendingWorkManagers();

}  // namespace PVTDB
