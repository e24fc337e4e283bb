// Sorting and reversing a viewer's listing in memory.
#include <QElapsedTimer>

#include <algorithm>
#include <vector>

#include "foundation/LogMng.h"
#include "model/TavraFolder.h"
#include "viewers/ViewerInterface.h"
#include "viewers/ViewerOptionalFuncsInterface.h"
#include "viewers/ViewerSortKeys.h"

namespace {

struct SortedItem {
    TavraFilePtr file;
    ViewerSortKeys::SortKey key;
};

// Ascending order of one kind of key; equal keys compare equal so that a stable sort keeps them
// in folder order.
bool KeyLess(ViewerSortKeys::KeyKind kind, const ViewerSortKeys::SortKey& a, const ViewerSortKeys::SortKey& b) {
    switch (kind) {
    case ViewerSortKeys::KeyKind::Text:
        return a.text.compare(b.text) < 0;
    case ViewerSortKeys::KeyKind::Bytes:
        return a.bytes < b.bytes;
    case ViewerSortKeys::KeyKind::Unsigned:
        return a.whole < b.whole;
    case ViewerSortKeys::KeyKind::Signed:
        return a.signedWhole < b.signedWhole;
    case ViewerSortKeys::KeyKind::Real:
        return a.real < b.real;
    case ViewerSortKeys::KeyKind::None:
        break;
    }
    return false;
}

// Replaces the folder's listing by the list, nothing selected afterwards.
void ReplaceListing(TavraFolder& folder, const TvFList& list) {
    folder.SelectAll();
    folder.RemoveSelection();
    folder.AddItem(list);
    folder.SelectNone();
}

}  // namespace

namespace ViewerOptionalFuncsInterface {

void ViewerOFI_Sort(const ViewerPtr& viewer, int32_t mode, bool reverse) {
    if (!viewer) return;
    const TavraFolderPtr folder = viewer->Folder();
    if (!folder) return;
    const ViewerSortKeys::KeyKind kind = ViewerSortKeys::KindOf(mode);
    if (kind == ViewerSortKeys::KeyKind::None) return;
    const int32_t n = folder->Count();
    if (n == 0) return;

    QElapsedTimer timer;
    timer.start();
    std::vector<SortedItem> items;
    items.reserve(size_t(n));
    for (int32_t i = 1; i <= n; ++i) {
        TavraFilePtr file = folder->GetContentsAtNum(i);
        if (!file) continue;
        std::optional<ViewerSortKeys::SortKey> key = ViewerSortKeys::ReadKey(*file, mode);
        if (!key) continue;
        items.push_back({std::move(file), std::move(*key)});
    }
    if (items.empty()) return;

    // Descending keeps equal keys in folder order too, so the two directions differ only where
    // the keys do.
    if (reverse)
        std::stable_sort(items.begin(), items.end(),
                         [kind](const SortedItem& a, const SortedItem& b) { return KeyLess(kind, b.key, a.key); });
    else
        std::stable_sort(items.begin(), items.end(),
                         [kind](const SortedItem& a, const SortedItem& b) { return KeyLess(kind, a.key, b.key); });

    // The whole new order exists before the listing is emptied: a failure above leaves the
    // folder as it was.
    TvFList sorted;
    for (const SortedItem& item : items) sorted.AddFile(item.file);
    items.clear();
    ReplaceListing(*folder, sorted);
    LogMng::AddToLog(QStringLiteral("ViewerOFI"),
                     QStringLiteral("Sort mode %1: %2 items, %3ms").arg(mode).arg(sorted.Count()).arg(timer.elapsed()));
}

void ViewerOFI_Sort(const ViewerPtr& viewer, int32_t mode) { ViewerOFI_Sort(viewer, mode, false); }

bool ViewerOFI_Sort_Reflect(const ViewerPtr& viewer) {
    if (!viewer) return false;
    const TavraFolderPtr folder = viewer->Folder();
    if (!folder) return false;
    const int32_t n = folder->Count();
    if (n == 0) return false;
    TvFList reversed;
    for (int32_t i = n; i >= 1; --i) reversed.AddFile(folder->GetContentsAtNum(i));
    ReplaceListing(*folder, reversed);
    return true;
}

}  // namespace ViewerOptionalFuncsInterface
