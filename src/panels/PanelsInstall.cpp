/*
 * Forwards the start-up call to FNameEditor::Install, then answers an empty text.
 */
#include "panels/PanelsInstall.h"

#include "panels/FNameEditor.h"

namespace panels {

QString InstallServices() {
    FNameEditor::Install();
    return {};
}

}  // namespace panels
