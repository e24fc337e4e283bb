#pragma once
// Stand-in for the registry of picture-window tab panels and their opened pictures until the
// picture windows are built: it holds no panel, as no picture window can be open yet. Tests add
// panels (one per picture window) with their pictures.
//
// Threads: main thread only.
#include <cstdint>
#include <memory>
#include <vector>

#include "viewers/standins/PVTItem.h"

// One picture window's tab panel: its pictures in registration order.
struct PVTPanel {
    std::vector<PVTItemPtr> Items;
};
using PVTPanelPtr = std::shared_ptr<PVTPanel>;

namespace PVTDB {

int32_t PVTDB_CountPanel();
// Null outside 0 .. count - 1.
PVTPanelPtr PVTDB_GetPanelAtIndex(int32_t index);
// 0 for a null panel.
int32_t PVTDB_CountItemOnPanel(const PVTPanelPtr& panel);
// Null for a null panel or outside the panel's range.
PVTItemPtr PVTDB_GetItemOnPanelAtIndex(const PVTPanelPtr& panel, int32_t index);

// ---- For tests.
// Registers a panel holding pictures of these files; answers it.
PVTPanelPtr AddPanel(const std::vector<FolderItem>& files);
void RemoveAllPanels();

}  // namespace PVTDB
