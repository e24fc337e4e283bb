#include "model/TavraFolderLoader.h"

#include <QString>

#include <exception>
#include <set>
#include <typeinfo>
#include <utility>

#include "foundation/ErrMng.h"
#include "framework/Exceptions.h"
#include "framework/Volumes.h"
#include "model/BasicFileInfo.h"
#include "model/FileTypeMng.h"
#include "model/TavraFile.h"

namespace {
const QString kFolderLoaderSender = QStringLiteral("TavraFolderLoader");

// The last component begins with "." (read from the bytes: no text is made per entry).
bool isDotName(const FolderItem& item) {
    const QByteArray& path = item.NativePathBytes();
    const qsizetype slash = path.lastIndexOf('/');
    return slash + 1 < path.size() && path.at(slash + 1) == '.';
}

// Runs `list` on a folder that exists; nothing for a null item, a missing folder or a file, and
// nothing (logged) when the listing throws.
template <class Result, class List>
Result listFolder(const FolderItem& folder, List list) {
    try {
        if (folder.IsNull()) return {};
        const auto info = folder.Info();
        if (!info || !info->directory) return {};
        return list();
    } catch (const RuntimeException& e) {
        ErrMng::LogError(kFolderLoaderSender, QStringLiteral("Fail to load,") + e.Message());
    } catch (const std::exception& e) {
        ErrMng::LogError(kFolderLoaderSender, QStringLiteral("Fail to load,") + QString::fromLocal8Bit(e.what()));
    }
    return {};
}
}  // namespace

// The folders a walk has entered, by device and inode: a folder met again (a bind mount of a
// folder inside itself) is not walked twice, so the walk ends even where no link is involved.
struct TavraFolderLoader::Walk {
    std::set<std::pair<uint64_t, uint64_t>> entered;
};

TavraFolderLoaderPtr TavraFolderLoader::CreateDefault() { return std::make_shared<TavraFolderLoader>(); }

FolderItemList TavraFolderLoader::Load(const FolderItem& folder) {
    return listFolder<FolderItemList>(folder, [&] { return IsRecursive ? GetRecursive(folder) : GetChildren(folder); });
}

TavraFileList TavraFolderLoader::LoadAsTavraFile(const FolderItem& folder) {
    // Each item is made as its entry comes: no list of entries in between.
    TavraFileList files;
    const bool listed = LoadEntries(folder, true, [&files](FolderItem::ListEntry& entry, size_t count) {
        if (files.IsEmpty()) files.Reserve(int32_t(count));
        files.Append(entry.hasStat ? TavraFile::New(entry.item, entry.info) : TavraFile::New(entry.item));
    });
    return listed ? files : TavraFileList();
}

bool TavraFolderLoader::LoadEntries(const FolderItem& folder, bool sorted, const FolderItem::EntrySink& take) {
    // Only this class's own Load is known to be the plain listing; another kind answers Load
    // its own way (volumes, the Desktop, filters of its own), so its Load is asked.
    if (typeid(*this) != typeid(TavraFolderLoader) || IsRecursive) {
        const FolderItemList items = Load(folder);
        FolderItem::ListEntry entry;
        for (const FolderItem& item : items) {
            entry.item = item;
            take(entry, size_t(items.UBound()));
        }
        return true;
    }
    return listFolder<bool>(folder, [&] {
        folder.ListEntries(
            FolderItem::ListDetail::Stats,
            [&](FolderItem::ListEntry& entry, size_t count) {
                if (Passes(entry)) take(entry, count);
            },
            nullptr, sorted);
        return true;
    });
}

void TavraFolderLoader::CopyFlagsFrom(const TavraFolderLoader* source) {
    if (!source) return;
    IsRecursive = source->IsRecursive;
    IsRidDotFile = source->IsRidDotFile;
    IsRidInvisible = source->IsRidInvisible;
    IsRidNoImgFile = source->IsRidNoImgFile;
    IsRidFolder = source->IsRidFolder;
}

bool TavraFolderLoader::IsImageEntry(const FolderItem::ListEntry& entry) {
    // The lenient image test answers true whenever the extension names a known format, whatever
    // type attribute the file carries; only other extensions need the attribute read.
    const QString extension = BasicFileInfo::FInfo_GetNameExtension(entry.item.Name());
    if (!extension.isEmpty() && !FileTypeMng::GetImgMacTypeForExtension(extension).isEmpty()) return true;
    return BasicFileInfo::FInfo_IsImageFile(entry.item);
}

FolderItemList TavraFolderLoader::GetChildren(const FolderItem& folder) {
    // Names alone decide the invisible and dot tests; the kind is read only when a filter asks.
    const bool needKinds = IsRidFolder || IsRidNoImgFile;
    std::vector<FolderItem::ListEntry> entries =
        ChildEntries(folder, needKinds ? FolderItem::ListDetail::Kinds : FolderItem::ListDetail::Names);
    FolderItemList result;
    result.Reserve(int32_t(entries.size()));
    for (FolderItem::ListEntry& entry : entries) result.Append(std::move(entry.item));
    return result;
}

std::vector<FolderItem::ListEntry> TavraFolderLoader::ChildEntries(const FolderItem& folder,
                                                                   FolderItem::ListDetail detail, bool sorted) {
    std::vector<FolderItem::ListEntry> entries = folder.ListEntries(detail, nullptr, sorted);
    // Kept entries move down in place: no second list of a hundred thousand entries.
    size_t kept = 0;
    for (FolderItem::ListEntry& entry : entries) {
        if (!Passes(entry)) continue;
        if (&entries[kept] != &entry) entries[kept] = std::move(entry);
        ++kept;
    }
    entries.resize(kept);
    return entries;
}

bool TavraFolderLoader::Passes(const FolderItem::ListEntry& entry) const {
    // A listed name is never "/", so the invisible test is the dot test on its bytes.
    if ((IsRidInvisible || IsRidDotFile) && isDotName(entry.item)) return false;
    if (IsRidFolder && entry.info.directory) return false;
    if (IsRidNoImgFile && !entry.info.directory && !IsImageEntry(entry)) return false;
    return true;
}

FolderItemList TavraFolderLoader::GetRecursive(const FolderItem& folder) {
    FolderItemList result;
    Walk walk;
    _GetR(folder, result, walk);
    return result;
}

bool TavraFolderLoader::_GetR(const FolderItem& folder, FolderItemList& result, Walk& walk) {
    // Links are never entered: Info() and the listing both look at the item itself.
    const auto info = folder.Info();
    if (!info || !info->directory) return true;
    if (!walk.entered.insert({info->device, info->inode}).second) return true;
    std::vector<FolderItem::ListEntry> entries = folder.ListEntries(FolderItem::ListDetail::Kinds);
    for (FolderItem::ListEntry& entry : entries) {
        if (IsRidInvisible && !entry.item.Visible()) continue;
        if (IsRidDotFile && isDotName(entry.item)) continue;
        if (entry.info.directory) {
            if (!_GetR(entry.item, result, walk)) return false;
        } else {
            if (IsRidNoImgFile && !IsImageEntry(entry)) continue;
            result.Append(std::move(entry.item));
        }
        if (result.UBound() >= RecursiveLimit) return false;
    }
    return true;
}

std::vector<FolderItem> TavraFolderLoader::VisibleVolumes() {
    std::vector<FolderItem> volumes;
    for (const VolumeInfo& volume : Volumes::List()) {
        if (volume.visible && volume.root.Visible()) volumes.push_back(volume.root);
    }
    return volumes;
}
