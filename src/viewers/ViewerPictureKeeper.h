#pragma once
// Which folders of a viewer's history keep their item pictures: those of the 8 most recently
// shown pages. A history has no limit and each page keeps its folder (its listing stays), but a
// folder that falls out of the most recent 8 lets go of its item pictures; they are made again
// on demand when the page is shown again. The release runs later on the main thread, so that
// showing a page never walks another folder's items.
//
// Ownership: a value member of its viewer; holds the folders weakly. Threads: main thread.
#include <cstddef>
#include <deque>
#include <memory>

class TavraFolder;
using TavraFolderPtr = std::shared_ptr<TavraFolder>;

class ViewerPictureKeeper {
public:
    static constexpr size_t kKeptPages = 8;

    // The page of this folder is shown: it becomes the most recent; a folder pushed out of the
    // most recent kKeptPages releases its item pictures (queued on the main thread).
    void Shown(const TavraFolderPtr& folder);
    // The folders keeping their pictures, most recent first (gone ones left out).
    std::deque<TavraFolderPtr> Kept() const;

private:
    using Recent = std::deque<std::weak_ptr<TavraFolder>>;
    // Shared with the queued releases, which skip a folder shown again in the meantime.
    std::shared_ptr<Recent> m_recent = std::make_shared<Recent>();
};
