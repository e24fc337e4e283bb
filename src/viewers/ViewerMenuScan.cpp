#include "viewers/ViewerMenuScan.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include "framework/FolderItem.h"
#include "framework/ParallelJobs.h"
#include "model/FileTypeMng.h"
#include "model/TavraFile.h"
#include "model/TvFList.h"

namespace {

struct MenuScanShared {
    bool wantAlias = false;
    std::atomic<bool> alias{false};
    std::atomic<bool> editable{false};
    std::atomic<bool> picture{false};

    bool Done() const { return (!wantAlias || alias.load(std::memory_order_relaxed)) && editable.load(std::memory_order_relaxed); }
};

struct MenuScanItem {
    FolderItem item;
    // Not known to be a plain file or folder: a link, or an item never seen.
    bool mayBeLink = false;
};

// The item to test by name and type, and whether it is an alias that exists (asked only while
// the alias answer is still open). An item whose listing or last stat saw a plain file or folder
// answers "no alias" from what it holds; only an item seen as a link, or never seen, is stat-ed.
MenuScanItem MenuScanLook(TavraFile& file, MenuScanShared& shared) {
    const bool askAlias = shared.wantAlias && !shared.alias.load(std::memory_order_relaxed);
    if (file.ShouldResolveAlias.load()) {
        // The item the alias resolves to (null when it does not): the original itself.
        const FolderItem item = file.GetFolderItem();
        if (askAlias && item.IsAlias() && file.Exists()) shared.alias.store(true);
        return {item, false};
    }
    const TavraFile::SeenKind kind = file.LastSeenKind();
    const bool plain = kind == TavraFile::SeenKind::File || kind == TavraFile::SeenKind::Folder;
    if (!askAlias || plain) {
        const FolderItem recorded = file.RecordedItem();
        return {recorded.IsNull() ? file.TrueFolderItem() : recorded, !plain};
    }
    std::optional<FolderItem::Stat> info;
    const FolderItem item = file.TrueFolderItemInfo(info);
    if (info && info->alias) shared.alias.store(true);
    return {item, !info || info->alias};
}

void MenuScanRange(const TvFList& selection, int32_t from, int32_t to, MenuScanShared& shared) {
    for (int32_t i = from; i < to && !shared.Done(); ++i) {
        const TavraFilePtr file = selection.GetFileAtIndex(i);
        if (!file) continue;
        const MenuScanItem look = MenuScanLook(*file, shared);
        if (shared.editable.load(std::memory_order_relaxed)) continue;
        // One read of the type attribute answers both picture tests, and the item remembers the
        // answer for the next pass while its change time stays.
        const FileTypeMng::ImageKind picture = file->ImageKindOf(look.item);
        if (picture == FileTypeMng::ImageKind::None) continue;
        // A link whose original is gone has a picture's name but no picture to open.
        if (look.mayBeLink && look.item.Original().IsNull()) continue;
        shared.picture.store(true, std::memory_order_relaxed);
        if (picture == FileTypeMng::ImageKind::WrittenBack) shared.editable.store(true);
    }
}

}  // namespace

ViewerMenuScan ViewerMenuScan::Run(const TvFList& selection, bool wantAlias) {
    MenuScanShared shared;
    shared.wantAlias = wantAlias;
    const int32_t count = selection.Count();
    const int32_t workers =
        count < kParallelFrom ? 1 : int32_t(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
    if (workers <= 1) {
        MenuScanRange(selection, 0, count, shared);
    } else {
        // Interleaved blocks, so that an answer near the front is met early by every job.
        std::vector<std::function<void()>> jobs;
        jobs.reserve(size_t(workers));
        for (int32_t w = 0; w < workers; ++w) {
            jobs.emplace_back([&selection, &shared, count, w, workers] {
                for (int32_t from = w * kParallelBlock; from < count && !shared.Done(); from += workers * kParallelBlock)
                    MenuScanRange(selection, from, std::min(count, from + kParallelBlock), shared);
            });
        }
        ParallelJobs::RunAll(jobs);
    }
    ViewerMenuScan answer;
    answer.AliasSelected = shared.alias.load();
    answer.EditablePicture = shared.editable.load();
    answer.AnyPicture = answer.EditablePicture || shared.picture.load();
    return answer;
}
