#include "platform/SpotlightTrackerEngine.h"

#include "platform/OnDemandLibrary.h"

std::unique_ptr<SpotlightEngine> SpotlightTrackerEngine::Make() {
    using New = SpotlightEngine* (*)();
    static const New make = OnDemandLibrary::Function<New>("tracker", "TavraTrackerEngineNew");
    return std::unique_ptr<SpotlightEngine>(make ? make() : nullptr);
}

bool SpotlightTrackerEngine::BuiltIn() { return true; }

QString SpotlightTrackerEngine::MinerName() { return QStringLiteral("org.freedesktop.Tracker3.Miner.Files"); }

QString SpotlightTrackerEngine::StatementText(int limit) {
    // The types as one filter rather than a union of two patterns: the store then walks the
    // resources once and hands each matching row on as it finds it, so the first rows come while
    // it is still scanning and the whole scan costs less.
    return QStringLiteral(
               "SELECT DISTINCT ?url WHERE { "
               "?ie nie:isStoredAs ?file ; a ?type . "
               "FILTER (?type IN (nfo:Image, nfo:Folder)) "
               "?file nie:url ?url ; nfo:fileName ?name . "
               "FILTER (CONTAINS(LCASE(?name), LCASE(~kw))) "
               "} LIMIT %1")
        .arg(limit);
}
