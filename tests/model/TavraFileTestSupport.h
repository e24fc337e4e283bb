/*
 * Gives tests a TavraFile whose protected caches, target and alias record can be read and set
 * directly. The accessors go to the fields under ItemMutex and not through the public getters, so
 * looking does not load or search for anything. Optional state hangs off More, which may be null;
 * setters reach it through MoreLocked while holding the lock.
 */
#pragma once
// An item that opens its protected state to the tests.
#include <atomic>
#include <memory>
#include <mutex>

#include <QString>

#include "framework/Dictionary.h"
#include "framework/FolderItem.h"
#include "framework/Picture.h"
#include "model/TavraFile.h"
#include "model/TavraFileView.h"

// Reaches the item's caches and state, lets a test put in a cell of its own, and counts Changed.
class ProbeFile : public TavraFile {
public:
    using TavraFile::TavraFile;
    void OnChanged() override { ++changedCount; }

    void FillCaches() {
        std::lock_guard lock(ItemMutex);
        Extras& more = MoreLocked();
        more.PicPreview = Picture::New(4, 4);
        more.PicIcon = Picture::New(4, 4);
        more.PicImg = Picture::New(4, 4);
        more.MetaInfoDic = NewDictionary();
    }
    bool CachesEmpty() const {
        std::lock_guard lock(ItemMutex);
        // An item without extras counts as empty. The alias record is left out on purpose of this
        // check, as it is no cache.
        return !More || (!More->PicPreview && !More->PicIcon && !More->PicImg && !More->View && !More->MetaInfoDic);
    }
    PicturePtr CachedImg() const {
        std::lock_guard lock(ItemMutex);
        return More ? More->PicImg : nullptr;
    }
    void SetCachedImg(PicturePtr p) {
        std::lock_guard lock(ItemMutex);
        MoreLocked().PicImg = std::move(p);
    }
    PicturePtr CachedIcon() const {
        std::lock_guard lock(ItemMutex);
        return More ? More->PicIcon : nullptr;
    }
    bool HasMetaInfo() const {
        std::lock_guard lock(ItemMutex);
        return More && More->MetaInfoDic != nullptr;
    }
    bool HasView() const {
        std::lock_guard lock(ItemMutex);
        return More && More->View != nullptr;
    }
    void SetView(std::shared_ptr<TavraFileView> view) {
        std::lock_guard lock(ItemMutex);
        MoreLocked().View = std::move(view);
    }
    // The stored target as it stands, without the search by record that TrueFolderItem may start.
    FolderItem Target() const {
        std::lock_guard lock(ItemMutex);
        return TargetFolderItem;
    }
    void SetState(const FolderItem& target, const QString& record) {
        // Both parts change under one lock, so no other thread sees the new target with the old
        // record.
        std::lock_guard lock(ItemMutex);
        TargetFolderItem = target;
        MoreLocked().AliasRecord = record;
    }

    // Atomic because Update may run on several threads at once.
    std::atomic<int> changedCount{0};
};
