#pragma once
// Stand-in keeper of the one tool bar store that every folder window shares, until the viewer
// management takes it over (with its wipe of tool-bar folders written by older versions).
// Shared() makes the store on first use over the tool-bar folder (SpFolders::ToolBar) with the
// style package "app.folderView.tool", gives an empty one the starter items (home, Desktop,
// Pictures) and, when the application quits, saves the order and lets go of it (Release).
// Main thread only.
#include <memory>

#include "model/TavraFolder.h"

class ToolBarDB;

namespace ToolBarStore {
// The style package of the folder windows' tool bar.
inline constexpr const char* kStylePackage = "app.folderView.tool";

// The shared store, made on the first call; the same object afterwards.
std::shared_ptr<ToolBarDB> Shared();
// Saves the shared store's order and drops the keeper's reference (views may still hold it).
void Release();

// A store over the folder with the tool bar's style, filled with the starter items when it
// holds none: what Shared() makes, for any folder.
std::shared_ptr<ToolBarDB> MakeStore(const TavraFolderPtr& folder);
// Adds, in this order, the user's home folder, the Desktop and the Pictures folder.
void AddStarterItems(ToolBarDB& store);
}  // namespace ToolBarStore
