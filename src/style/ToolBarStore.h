#pragma once
// The road to the one tool bar store that every folder window shares. In the program the viewer
// management owns the store (FolderViewerMng::ToolBarDB, after its wipe of tool-bar folders
// written by older versions) and installs itself as the keeper; style code cannot see it, so it
// asks here; tests install a keeper that answers their own store. Without a keeper (tools)
// Shared() makes the store on first use over the tool-bar folder (SpFolders::ToolBar) with the
// style package "app.folderView.tool", gives an empty one the starter items (home, Desktop,
// Pictures) and, when the application quits, saves the order and lets go of it (Release).
// Main thread only.
#include <functional>
#include <memory>

class TavraFolder;
using TavraFolderPtr = std::shared_ptr<TavraFolder>;

class ToolBarDB;

namespace ToolBarStore {
// The style package of the folder windows' tool bar.
inline constexpr const char* kStylePackage = "app.folderView.tool";

// The shared store, made on the first call; the same object afterwards. While a keeper is
// installed (SetKeeper: the viewer management, which owns the store and wipes outdated tool-bar
// folders first, or a test), the keeper's answer.
std::shared_ptr<ToolBarDB> Shared();
// Puts in the keeper that Shared forwards to (an empty function: Shared keeps its own again).
std::function<std::shared_ptr<ToolBarDB>()> SetKeeper(std::function<std::shared_ptr<ToolBarDB>()> keeper);
// Saves the shared store's order and drops the keeper's reference (views may still hold it).
void Release();

// A store over the folder with the tool bar's style, filled with the starter items when it
// holds none: what Shared() makes, for any folder.
std::shared_ptr<ToolBarDB> MakeStore(const TavraFolderPtr& folder);
// Adds, in this order, the user's home folder, the Desktop and the Pictures folder.
void AddStarterItems(ToolBarDB& store);
}  // namespace ToolBarStore
