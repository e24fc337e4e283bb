/*
 * Stands between the search engine and the search folder: it stores each change and then tells the
 * folder that there is one. The callbacks carry no data; the folder reads the stored arrays and
 * the change number back from the query.
 */
#include "search/TavraSpotlightQuery.h"

#include "foundation/LogMng.h"

#include <exception>

namespace {

const QString kSpotlightQuerySender = QStringLiteral("TavraSpotlightQuery");

void SpotlightQueryRun(const std::function<void()>& callback) {
    // A callback's own failure stays with it: logged, never raised to the engine.
    try {
        callback();
    } catch (const std::exception& e) {
        LogMng::AddToLog(kSpotlightQuerySender, QString::fromUtf8(e.what()));
    }
}

}  // namespace

TavraSpotlightQuery::TavraSpotlightQuery(QObject* parent) : SpotlightQuery(parent) {}

void TavraSpotlightQuery::Stop() {
    LogMng::AddToLog(kSpotlightQuerySender, QStringLiteral("Stop:") + Query);
    SpotlightQuery::Stop();
}

void TavraSpotlightQuery::Changed(const SpotlightItems& added, const SpotlightItems& changed,
                                  const SpotlightItems& removed) {
    LogMng::AddToLog(kSpotlightQuerySender, QStringLiteral("Changed:") + Query);
    LogMng::AddToLog(kSpotlightQuerySender,
                     QStringLiteral("Add:%1 ,Removed:%2").arg(added.size()).arg(removed.size()));
    // A change that only alters known items ends here too: the stored arrays and the number keep
    // their earlier values.
    if (added.empty() && removed.empty()) return;
    // Paused until the callback is done, as the callback walks the arrays stored below.
    Pause();
    LastAdd = added;
    LastChange = changed;
    LastRemove = removed;
    // The number must grow before the callback: the folder compares it with the last one it merged
    // and would skip this change if it were still the same.
    ++ChangeNumber;
    if (OnChange) {
        LogMng::AddToLog(kSpotlightQuerySender, QStringLiteral("Call OnChanged"));
        // Runs a copy, so that assigning OnChange from inside the callback does not destroy the
        // function being run.
        const std::function<void()> callback = OnChange;
        SpotlightQueryRun(callback);
    }
    Resume();
}

void TavraSpotlightQuery::Completed() {
    LogMng::AddToLog(kSpotlightQuerySender, QStringLiteral("Complete:") + Query);
    if (OnComplete) {
        const std::function<void()> callback = OnComplete;
        SpotlightQueryRun(callback);
    }
}
