/*
 * Logs the request as not built, then the path of each file; an empty list leaves just the first
 * entry.
 */
#include "commands/RenamerService.h"

#include "foundation/LogMng.h"

void RenamerService::OpenFileListWindow(const std::vector<FolderItem>& files) {
    ServiceLog::NotBuilt(QStringLiteral("Renamer"), QStringLiteral("WinRenamerFileList"));
    for (const FolderItem& file : files) LogMng::AddToLog(QStringLiteral("Renamer"), file.NativePath());
}
