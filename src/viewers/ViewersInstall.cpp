/*
 * Plugs the folder viewers into three services of lower modules; the tool bar's store gets a
 * callback, so ToolBarDB is not called here but when the callback runs.
 */
#include "viewers/ViewersInstall.h"

#include <memory>

#include "commands/ItemOpeningService.h"
#include "model/TavraPickupMng.h"
#include "style/ToolBarStore.h"
#include "viewers/FolderViewerMng.h"
#include "viewers/TavraViewersMng.h"
#include "viewers/ViewerServices.h"

namespace viewers {

QString InstallServices() {
    ItemOpeningService::Install(std::make_shared<ViewerItemOpening>());
    TavraPickupMng::SetFolderOpener(TavraViewersMng::OpenFolderItem);
    ToolBarStore::SetKeeper([] { return FolderViewerMng::ToolBarDB(); });
    return {};
}

}  // namespace viewers
