#include "output/OutputInstall.h"

#include <memory>

#include "commands/OutputService.h"
#include "output/OutputServices.h"
#include "output/TTavraFolderHTMLPage.h"
#include "output/tavraPrintingMng.h"
#include "viewers/TavraViewersMng.h"

namespace output {

QString InstallServices() {
    OutputService::Install(std::make_shared<OutputServices>());
    // A finished gallery, and the pickup of the pictures that failed to print, open in a folder window.
    TTavraFolderHTMLPage::SetSiteOpener([](const FolderItem& site) { TavraViewersMng::OpenFolderItem(site); });
    tavraPrintingMng::SetPickupOpener([](const FolderItem& pickup) { TavraViewersMng::OpenFolderItem(pickup); });
    return {};
}

}  // namespace output
