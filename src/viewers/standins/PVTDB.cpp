/*
 * Keeps a process-wide list of shared panels and looks up panels and their items by index.
 * AddPanel wraps each file in an item, in the order given, and appends the panel.
 */
#include "viewers/standins/PVTDB.h"

namespace {
std::vector<PVTPanelPtr>& PvtdbPanels() {
    static std::vector<PVTPanelPtr> panels;
    return panels;
}
}  // namespace

namespace PVTDB {

int32_t PVTDB_CountPanel() { return int32_t(PvtdbPanels().size()); }

PVTPanelPtr PVTDB_GetPanelAtIndex(int32_t index) {
    const std::vector<PVTPanelPtr>& panels = PvtdbPanels();
    // With two panels, indexes 0 and 1 answer a panel, while -1 and 2 answer null.
    return index >= 0 && size_t(index) < panels.size() ? panels[size_t(index)] : nullptr;
}

int32_t PVTDB_CountItemOnPanel(const PVTPanelPtr& panel) { return panel ? int32_t(panel->Items.size()) : 0; }

PVTItemPtr PVTDB_GetItemOnPanelAtIndex(const PVTPanelPtr& panel, int32_t index) {
    if (!panel || index < 0 || size_t(index) >= panel->Items.size()) return nullptr;
    return panel->Items[size_t(index)];
}

PVTPanelPtr AddPanel(const std::vector<FolderItem>& files) {
    auto panel = std::make_shared<PVTPanel>();
    for (const FolderItem& file : files) panel->Items.push_back(std::make_shared<PVTItem>(file));
    PvtdbPanels().push_back(panel);
    return panel;
}

// Drops only the registry's references; a panel still held elsewhere lives on with its items.
void RemoveAllPanels() { PvtdbPanels().clear(); }

}  // namespace PVTDB
