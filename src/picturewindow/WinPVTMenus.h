#pragma once
// The picture window's share of the menu bar: its handlers by item name (51 names, bound once when
// the window is made) and its part of every enabling pass while it is the front window.
//
// The pass first takes its values from the window (EnableState: the current item's picture, lock,
// edit mark and file, the view's scale and selection, the tab strip's selected item and its undo
// stack, the two display flags), then sets the items from those values only, in a fixed order.
// An item or a case the pass does not name keeps the state the bar's reset gave it.
//
// Threads: main thread only. Failures: nothing is caught here; an exception leaves the pass (the
// later items keep their start state) and reaches the menu machinery, which logs it.
#include <cstdint>
#include <memory>

#include "foundation/Coodinates.h"
#include "framework/FolderItem.h"

class PicEditTask;
class WinPVT;

namespace WinPVTMenus {

// Registers the window's handlers (WinPVTCommands) in its MenuHandlerTable.
void AddMenuHandlers(WinPVT& window);

// The values one pass works from, all taken at its start.
struct EnableState {
    bool shown = false;       // the view holds a picture and the window has a current item
    bool locked = false;      // shown, and the current item is loading or its stack's key is out
    bool edited = false;      // shown, and the current item is marked edited
    FolderItem file;          // shown: the current item's file (null without one)
    bool saveableType = false;  // shown, and IsSaveableType(file)
    bool saveable = false;      // shown, and IsSaveable(file)
    double scale = 1.0;       // the view's scale
    int32_t count = 0;        // tabs of the strip
    bool hasSelected = false;  // the strip's selected index names a tab
    FolderItem selectedFile;  // that tab's file
    // That tab's undo stack exists and is free (no edit holds it, its picture is not loading),
    // and whether it can step back or forward.
    bool stackUsable = false;
    bool canUndo = false;
    bool canRedo = false;
    Coodinates::sRect selection;  // the view's selection, in picture pixels
    bool toolbarVisible = false;
    bool guideShown = false;      // the shared guide setting
    bool fullScreen = false;
    bool optionKey = false;       // Option (Alt) held as the pass read it
    std::shared_ptr<PicEditTask> kept;  // the kept step of "直前の操作"; null when none
};

// The window's values now.
EnableState ReadState(WinPVT& window);
// Sets the items of the bar from the values.
void Apply(const EnableState& state);
// ReadState, then Apply: the window's part of the pass.
void EnableMenuItems(WinPVT& window);

// A file of a type the picture can be saved as: a picture file whose type an exporter writes back
// (PicEditSave::SaveOverExporterFor: GIF, TGA and SGI too; never PICT, which nothing writes, nor a
// PDF, which a one-page picture would replace). Whether the file itself can be written is not
// asked: save as writes elsewhere.
bool IsSaveableType(const FolderItem& file);
// A file the picture can be written back to: present, not locked, writable, and IsSaveableType.
bool IsSaveable(const FolderItem& file);

}  // namespace WinPVTMenus
