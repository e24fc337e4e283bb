// The grid's keys.
#include "panels/TavraFileViewPanel.h"

bool TavraFileViewPanel::Event_PostKey(const QString& key) { return !key.isEmpty(); }
