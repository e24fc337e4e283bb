/*
 * Keeps a list of folder paths, newest first, in a function-local static that Add, the getters and
 * SetEntries share. OpenSelector hands the choice to an installed selector, or logs the request
 * and answers a null item.
 */
#include "viewers/standins/HistorySearch.h"

#include "foundation/LogMng.h"

namespace {
QStringList& HistoryEntries() {
    static QStringList entries;
    return entries;
}
HistorySearch::Selector& HistorySelector() {
    static HistorySearch::Selector selector;
    return selector;
}
}  // namespace

namespace HistorySearch {

int32_t Count() { return static_cast<int32_t>(HistoryEntries().size()); }

QString GetPathAtIndex(int32_t index) {
    const QStringList& entries = HistoryEntries();
    return index >= 0 && index < entries.size() ? entries.at(index) : QString();
}

void Add(const FolderItem& folder) {
    const QString path = folder.NativePath();
    if (path.isEmpty()) return;
    QStringList& entries = HistoryEntries();
    // Removing before prepending keeps the path unique and moves it up: adding B to A, B, C gives
    // B, A, C.
    entries.removeAll(path);
    entries.prepend(path);
}

FolderItem OpenSelector(const QString& initialText, QWidget* parent) {
    if (const Selector& selector = HistorySelector()) return selector(initialText, parent);
    LogMng::AddToLog(QStringLiteral("HistorySearch"), QStringLiteral("OpenSelector:") + initialText);
    return FolderItem();
}

void SetEntries(const QStringList& paths) { HistoryEntries() = paths; }

Selector SetSelector(Selector selector) {
    // A moved-from std::function has an unspecified value, so the slot must be assigned again at
    // once.
    Selector previous = std::move(HistorySelector());
    HistorySelector() = std::move(selector);
    return previous;
}

}  // namespace HistorySearch
