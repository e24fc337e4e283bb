#pragma once
// What the search module installs for the modules below it: the folder history (`HistorySearchService`) and the archive class of search folders.
// The application calls it once at start-up, in layer order (app/AppInstall.cpp); it answers an
// empty text (nothing it needs is missing). Main thread.
#include <QString>

namespace search {
QString InstallServices();
}  // namespace search
