/*
 * Counts and logs a query run for each non-empty keyword, the constructor's included: New("a")
 * gives QueryRuns 1, and setting "a" again gives 2.
 */
#include "viewers/standins/TavraSpotlightFolder.h"

#include "foundation/LogMng.h"

TavraSpotlightFolder::TavraSpotlightFolder(const QString& keyword) : TavraFolder(FolderItem()) {
    SetKeyword(keyword);
}

void TavraSpotlightFolder::SetKeyword(const QString& keyword) {
    if (keyword.isEmpty()) return;
    m_keyword = keyword;
    ++m_queryRuns;
    LogMng::AddToLog(QStringLiteral("TavraSpotlightFolder"), QStringLiteral("query:") + keyword);
}
