#pragma once
// Opens file-system items for the parts of the program that have no viewer of their own (files
// handed over by the desktop, the dynamic menus, the pickup offered at start-up, the selection
// items a folder viewer cannot show itself), by kind: a folder or pickup in a new folder window,
// a picture through the picture-opening task on the shared background manager, a settings
// document (".ppref") in the settings document viewer, anything else through the open-with
// prompt. Keeps no state.
//
// Threads: main thread only; both return once the work has been started. Failure: nothing is
// shown here; exceptions reach the caller.
#include <QList>

#include <cstdint>
#include <functional>
#include <vector>

#include "framework/FolderItem.h"
#include "model/FList.h"

class QWidget;

namespace TavraViewersMng {

// 2 for a null item; 1000 when a folder window opened; 0 for a folder whose window did not open,
// a posted picture, an opened settings document or a prompt that answered true; 100 when the
// prompt answered false.
int32_t OpenFolderItem(const FolderItem& item);
// 2 for an empty array; 1 when the open-with prompt answered false; 0 otherwise. Missing items
// are skipped silently. Order of effects: settings viewers as met, folder windows, one picture
// task for every picture, one prompt for every other item.
int32_t OpenFolderItems(const std::vector<FolderItem>& items);

// The open-with prompt both operations use for items of no kind of their own: given the files
// and a parent window (none here), true unless it was given no file. OpenApp's application
// chooser serves unless another prompt is installed (tests); an empty function puts it back.
// Answers the previous prompt (empty while the chooser serves).
using OpenWithPrompt = std::function<bool(const FList& files, QWidget* parent)>;
OpenWithPrompt SetOpenWithPrompt(OpenWithPrompt prompt);

}  // namespace TavraViewersMng
