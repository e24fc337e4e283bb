/*
 * Makes one shared service object for the window and one for the preview, installs both, and
 * answers an empty text.
 */
#include "fileinfo/FileinfoInstall.h"

#include <memory>

#include "commands/FileInfoService.h"
#include "commands/QuickLookService.h"
#include "fileinfo/FileInfoServices.h"

namespace fileinfo {

QString InstallServices() {
    FileInfoService::Install(std::make_shared<FileInfoViewerServices>());
    QuickLookService::Install(std::make_shared<QuickLookServices>());
    return {};
}

}  // namespace fileinfo
