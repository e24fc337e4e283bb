// The neighbour prefetch of a tab strip: which tabs are warmed, the budget check, and the
// cancelling of tabs that left the neighbourhood.
#include "picturewindow/PVTNeighbourPrefetch.h"

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "picturewindow/PVTItem.h"
#include "picturewindow/PVTStrip.h"
#include "tasks/PVTPictureSource.h"

namespace {

// Per strip: the selected item and the neighbours of the last call. Weak: a closed tab's item
// goes its way.
using NeighbourList = std::vector<std::weak_ptr<PVTItem>>;

std::map<PVTStrip*, NeighbourList>& neighbourLists() {
    static std::map<PVTStrip*, NeighbourList> lists;
    return lists;
}

bool neighbourListHolds(const std::vector<PVTItemPtr>& items, const PVTItemPtr& item) {
    return std::find(items.begin(), items.end(), item) != items.end();
}

// Cancels every item of the list that is not among keep.
void neighbourCancelOthers(NeighbourList& list, const std::vector<PVTItemPtr>& keep) {
    for (const auto& weak : list) {
        const PVTItemPtr item = weak.lock();
        if (item && !neighbourListHolds(keep, item)) item->CancelPrefetch();
    }
    list.clear();
}

}  // namespace

int32_t PVTNeighbourPrefetch::PrefetchedCount(PVTStrip* strip) {
    const auto found = neighbourLists().find(strip);
    if (found == neighbourLists().end()) return 0;
    int32_t count = 0;
    for (const auto& weak : found->second)
        if (weak.lock()) ++count;
    return count;
}

void PVTPrefetchNeighbours(PVTStrip* strip, int32_t selected) {
    if (!strip) return;
    NeighbourList& list = neighbourLists()[strip];
    const int32_t count = strip->Count();
    const PVTItemPtr shown = strip->GetItemAtIndex(selected);
    if (!shown || count < 1) {
        neighbourCancelOthers(list, {});
        neighbourLists().erase(strip);
        return;
    }
    // The arrow keys wrap round, so the first and the last tab are neighbours too.
    std::vector<PVTItemPtr> neighbours;
    for (const int32_t index : {selected + 1, selected - 1}) {
        const PVTItemPtr item = strip->GetItemAtIndex(((index % count) + count) % count);
        if (item && item != shown && !neighbourListHolds(neighbours, item)) neighbours.push_back(item);
    }
    std::vector<PVTItemPtr> keep = neighbours;
    keep.push_back(shown);
    neighbourCancelOthers(list, keep);
    for (const PVTItemPtr& item : keep) list.push_back(item);

    // The shown picture first: its own decode must not wait behind its neighbours'.
    if (!shown->PictureStack() || shown->IsPictureLoading()) return;
    int64_t extra = 0;
    for (const PVTItemPtr& item : neighbours) {
        // In memory already, or on its way: nothing more to spend.
        if (item->PictureStack() || item->IsPictureLoading()) continue;
        if (!PVTPictureSource::PrefetchFits(item->FullSize(), extra)) continue;
        item->Prefetch();
        if (item->IsPictureLoading()) extra += PVTPictureSource::PictureBytes(item->FullSize());
    }
}

void PVTForgetNeighbourPrefetch(PVTStrip* strip) {
    const auto found = neighbourLists().find(strip);
    if (found == neighbourLists().end()) return;
    neighbourCancelOthers(found->second, {});
    neighbourLists().erase(found);
}
