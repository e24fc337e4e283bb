/*
 * Takes over a list of files and, when its window is requested, logs their paths joined by commas
 * as one entry.
 */
#include "viewers/standins/Renamer.h"

#include <QStringList>

#include "foundation/LogMng.h"

Renamer::Renamer(std::vector<FolderItem> files) : m_files(std::move(files)) {}

void Renamer::OpenFileListWindow() {
    QStringList paths;
    for (const FolderItem& file : m_files) paths << file.NativePath();
    LogMng::AddToLog(QStringLiteral("Renamer"), QStringLiteral("OpenFileListWindow:") + paths.join(QLatin1Char(',')));
}
