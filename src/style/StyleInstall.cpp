/*
 * Connects the themed drawers to the file cells in one start-up call.
 */
#include "style/StyleInstall.h"

#include "style/TavraStyleGraphics.h"

namespace style {

QString InstallServices() {
    TavraStyleGraphics::InstallAsCellDrawers();
    return {};
}

}  // namespace style
