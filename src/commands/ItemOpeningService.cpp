/*
 * Gives the pure virtual OpenFromMenu a body, which calls ServiceLog::NotBuilt.
 */
#include "commands/ItemOpeningService.h"

void ItemOpeningService::OpenFromMenu(const FolderItem&) {
    ServiceLog::NotBuilt(QStringLiteral("App:Menu"), QStringLiteral("TavraViewersMng.OpenFolderItem"));
}
