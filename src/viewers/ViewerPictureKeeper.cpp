/*
 * Keeps a most-recent-first list of weakly held folders. Showing a page only reorders that list
 * and posts a release for what falls off its end. The posted release reads the same shared list
 * again when it runs, so the latest order decides, not the one at posting time.
 */
#include "viewers/ViewerPictureKeeper.h"

#include <algorithm>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "foundation/MainThread.h"
#include "model/TavraFolder.h"

void ViewerPictureKeeper::Shown(const TavraFolderPtr& folder) {
    if (!folder) return;
    Recent& recent = *m_recent;
    if (!recent.empty() && recent.front().lock() == folder) return;
    // Dropping dead entries and the folder's older entry keeps the list free of duplicates: with 8
    // live folders listed, showing the fifth again leaves 8 and releases nothing.
    for (auto it = recent.begin(); it != recent.end();) {
        const TavraFolderPtr f = it->lock();
        it = (!f || f == folder) ? recent.erase(it) : it + 1;
    }
    recent.push_front(folder);
    while (recent.size() > kKeptPages) {
        std::weak_ptr<TavraFolder> out = std::move(recent.back());
        recent.pop_back();
        // Both captures are weak, so a queued release keeps neither folder nor list alive; once
        // the list is gone, a folder still living elsewhere is released without the check.
        MainThread::Post([out, weakRecent = std::weak_ptr<Recent>(m_recent)] {
            const TavraFolderPtr f = out.lock();
            if (!f) return;
            if (const std::shared_ptr<Recent> now = weakRecent.lock()) {
                const bool shownAgain = std::any_of(now->begin(), now->end(),
                                                    [&](const std::weak_ptr<TavraFolder>& w) { return w.lock() == f; });
                if (shownAgain) return;
            }
            f->ReleaseImg();
#ifdef __GLIBC__
            // A hundred previews went back to the allocator, in the arenas of the threads that
            // made them; hand their pages back so that the resident size follows the kept pages.
            ::malloc_trim(0);
#endif
        });
    }
}

std::deque<TavraFolderPtr> ViewerPictureKeeper::Kept() const {
    std::deque<TavraFolderPtr> kept;
    for (const auto& weak : *m_recent)
        if (TavraFolderPtr f = weak.lock()) kept.push_back(std::move(f));
    return kept;
}
