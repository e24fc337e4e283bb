/*
 * Answers the strip's tab queries from the registry on each call, so no count here goes stale.
 */
#include "picturewindow/PVTStrip.h"

#include "picturewindow/PVTDB.h"

int32_t PVTStrip::Count() const { return PVTDB::PVTDB_CountItemOnPanel(this); }

PVTItemPtr PVTStrip::GetItemAtIndex(int32_t index) const { return PVTDB::PVTDB_GetItemOnPanelAtIndex(this, index); }

PVTItemPtr PVTStrip::SelectedItem() const { return GetItemAtIndex(SelectionIndex()); }
