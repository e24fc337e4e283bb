/*
 * Writes one log row per call, the name of the call followed by its paths. A null folder or an
 * empty list leaves the name alone; several files are joined by commas in list order.
 */
#include "viewers/standins/tavraPrintingMng.h"

#include <QStringList>

#include "foundation/LogMng.h"

namespace tavraPrintingMng {

void PrintTavraFolder(const TavraFolderPtr& folder) {
    LogMng::AddToLog(QStringLiteral("tavraPrintingMng"),
                     QStringLiteral("PrintTavraFolder:") + (folder ? folder->GetFolderItem().NativePath() : QString()));
}

void PrintImgFiles(const FList& files) {
    QStringList paths;
    for (const FolderItem& file : files.GetFiles()) paths << file.NativePath();
    LogMng::AddToLog(QStringLiteral("tavraPrintingMng"), QStringLiteral("PrintImgFiles:") + paths.join(QLatin1Char(',')));
}

}  // namespace tavraPrintingMng
