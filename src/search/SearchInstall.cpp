/*
 * Connects the search module at start-up: installs the history service, then registers the archive
 * names by which search folders are read.
 */
#include "search/SearchInstall.h"

#include <memory>

#include "commands/HistorySearchService.h"
#include "search/HistorySearchServices.h"
#include "search/TavraSpotlightFolder.h"

namespace search {

QString InstallServices() {
    HistorySearchService::Install(std::make_shared<HistorySearchServices>());
    TavraSpotlightFolder::RegisterArchiveClass();
    return {};
}

}  // namespace search
