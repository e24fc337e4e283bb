#include "model/TavraFile.h"

#include <QString>

#include <optional>
#include <typeinfo>

#include "model/AliasMng.h"
#include "model/BasicFileInfo.h"
#include "model/TavraFileView.h"

namespace {
// The stat of an existing item; nullopt when it is gone or null.
std::optional<FolderItem::Stat> TavraFileStatOf(const FolderItem& item) {
    if (item.IsNull()) return std::nullopt;
    return item.Info();
}

// The fields of PrImageMemo.
constexpr uint32_t kImageMemoAnswer = 0x3;
constexpr uint32_t kImageMemoEpochShift = 2;
constexpr uint32_t kImageMemoEpoch = 0xFFu << kImageMemoEpochShift;
constexpr uint32_t kImageMemoFold = ~(kImageMemoAnswer | kImageMemoEpoch);

// The change time folded into the memo's top 22 bits. Multiplying spreads every bit of the
// nanoseconds into the top bits, where two near times differ.
uint32_t ImageMemoFoldOf(int64_t changedNs) {
    return uint32_t((uint64_t(changedNs) * 0x9E3779B97F4A7C15ull) >> 32) & kImageMemoFold;
}
}  // namespace

TavraFile::TavraFile(const FolderItem& item) : TargetFolderItem(item) {
    const std::optional<FolderItem::Stat> info = TavraFileStatOf(item);
    if (info) LastUpdate = info->modifiedNs;
    SetSeenKind(info);
}

TavraFile::TavraFile(const FolderItem& item, const FolderItem::Stat& info)
    : TargetFolderItem(item), LastUpdate(item.IsNull() ? 0 : info.modifiedNs) {
    if (!item.IsNull()) SetSeenKind(info);
}

TavraFile::~TavraFile() = default;

FolderItem TavraFile::TrueFolderItem() { return Resolve(nullptr); }

FolderItem TavraFile::TrueFolderItemInfo(std::optional<FolderItem::Stat>& info) { return Resolve(&info); }

FolderItem TavraFile::Resolve(std::optional<FolderItem::Stat>* info) {
    if (info) info->reset();
    FolderItem target;
    QString record;
    {
        std::lock_guard lock(ItemMutex);
        target = TargetFolderItem;
        if (More) record = More->AliasRecord;
    }
    if (target.IsNull()) {
        if (record.isEmpty()) return FolderItem();
        // Kept even when the record finds nothing: the item then stays "no item" until the
        // record resolves on a later call.
        target = AliasMng::ResolveAlias(record, false);
        {
            std::lock_guard lock(ItemMutex);
            if (RecordLocked() == record) TargetFolderItem = target;
        }
        std::optional<FolderItem::Stat> found;
        if (info && !target.IsNull()) found = *info = target.Info();
        ForgetImageKind();
        SetSeenKind(found);
        return target;
    }
    // The existence test and the caller's stat are the same lstat.
    std::optional<FolderItem::Stat> seen = target.Info();
    if (!seen && !record.isEmpty()) {
        const FolderItem found = AliasMng::ResolveAlias(record, false);
        std::optional<FolderItem::Stat> foundInfo;
        if (!found.IsNull()) foundInfo = found.Info();
        if (foundInfo) {
            {
                std::lock_guard lock(ItemMutex);
                if (RecordLocked() == record) TargetFolderItem = found;
            }
            // Another file now: what was remembered of the old one no longer holds.
            ForgetImageKind();
            SetSeenKind(foundInfo);
            if (info) *info = foundInfo;
            return found;
        }
    }
    SetSeenKind(seen);
    if (info) *info = seen;
    return target;
}

TavraFile::Presence TavraFile::LookUp() {
    Presence p;
    p.item = Resolve(&p.info);
    // Exists asks GetFolderItem, which for a plain item without alias resolving is the item
    // just looked at; a subclass may answer GetFolderItem otherwise, so it is asked then.
    if (typeid(*this) == typeid(TavraFile) && !ShouldResolveAlias.load())
        p.exists = p.info.has_value();
    else
        p.exists = Exists();
    return p;
}

bool TavraFile::Update() { return Apply(LookUp()); }

bool TavraFile::UpdateWith(int64_t modifiedNs, int64_t changedNs, SeenKind kind) {
    PrSeenKind.store(uint8_t(kind), std::memory_order_relaxed);
    SeeChangeTime(changedNs);
    // Update's test reads no more of the stat than the modification time.
    Presence p;
    p.info.emplace().modifiedNs = modifiedNs;
    p.exists = true;
    return Apply(p);
}

bool TavraFile::Apply(const Presence& p) {
    bool changed = !p.exists;
    {
        std::lock_guard lock(ItemMutex);
        if (p.info) {
            if (LastUpdate < p.info->modifiedNs) changed = true;
            LastUpdate = p.info->modifiedNs;
        }
        if (changed && More) {
            More->PicImg.reset();
            More->PicIcon.reset();
            More->PicPreview.reset();
            More->View.reset();
            More->MetaInfoDic.reset();
        }
    }
    if (changed) OnChanged();
    return changed;
}

void TavraFile::SeeChangeTime(std::optional<int64_t> changedNs) {
    if (!changedNs) {
        ForgetImageKind();
        return;
    }
    const uint32_t fold = ImageMemoFoldOf(*changedNs);
    if ((PrImageMemo.load(std::memory_order_relaxed) & kImageMemoFold) != fold)
        PrImageMemo.store(fold, std::memory_order_relaxed);
}

FileTypeMng::ImageKind TavraFile::ImageKindOf(const FolderItem& item) {
    bool recorded = false;
    if (!item.IsNull()) {
        std::lock_guard lock(ItemMutex);
        recorded = TargetFolderItem == item;
    }
    if (!recorded) return FileTypeMng::GetImageKind(item);
    // The epoch is taken before the read: a write that lands during the read has moved it on by
    // the next look, so the answer is read again then.
    const uint32_t epoch = (FolderItem::TypeAttributeEpoch() << kImageMemoEpochShift) & kImageMemoEpoch;
    uint32_t memo = PrImageMemo.load(std::memory_order_acquire);
    if ((memo & kImageMemoAnswer) != 0 && (memo & kImageMemoEpoch) == epoch)
        return FileTypeMng::ImageKind((memo & kImageMemoAnswer) - 1);
    const FileTypeMng::ImageKind kind = FileTypeMng::GetImageKind(item);
    // Fails when a stat saw another change time meanwhile: the answer then is not kept.
    PrImageMemo.compare_exchange_strong(memo, (memo & kImageMemoFold) | epoch | (uint32_t(kind) + 1),
                                        std::memory_order_release, std::memory_order_relaxed);
    return kind;
}

FolderItem TavraFile::RecordedItem() const {
    std::lock_guard lock(ItemMutex);
    return TargetFolderItem;
}

bool TavraFile::Exists() {
    const FolderItem f = GetFolderItem();
    return !f.IsNull() && f.Exists();
}

namespace {
std::atomic<uint64_t> g_tavraFileSelectionEpoch{0};
}  // namespace

uint64_t TavraFile::SelectionEpoch() { return g_tavraFileSelectionEpoch.load(); }

void TavraFile::SetSelect(bool selected) {
    std::shared_ptr<TavraFileView> view;
    {
        std::lock_guard lock(ItemMutex);
        if (PrIsSelected == selected) return;
        PrIsSelected = selected;
        if (selected) g_tavraFileSelectionEpoch.fetch_add(1);
        if (More) view = More->View;
    }
    if (view) MarkViewChanged(view);
}

bool TavraFile::IsSelected() const {
    std::lock_guard lock(ItemMutex);
    return PrIsSelected;
}

FolderItem TavraFile::GetFolderItem() {
    const FolderItem f = TrueFolderItem();
    if (f.IsNull()) return f;
    if (!ShouldResolveAlias.load()) return f;
    const bool isAliasFile =
        f.IsAlias() || BasicFileInfo::FInfo_GetNameExtension(f.Name()).compare(QStringLiteral("alias"), Qt::CaseInsensitive) == 0;
    if (!isAliasFile) return f;
    return AliasMng::ResolveAliasFile(f, false);
}

QString TavraFile::DisplayName() {
    if (Exists()) return GetFolderItem().DisplayName();
    const FolderItem f = TrueFolderItem();
    return f.IsNull() ? QString() : f.Name();
}

void TavraFile::CreateAlias() {
    const QString record = AliasMng::CreateAlias(TrueFolderItem());
    std::lock_guard lock(ItemMutex);
    if (More || !record.isEmpty()) MoreLocked().AliasRecord = record;
}

QByteArray TavraFile::Archive() {
    const FolderItem f = TrueFolderItem();
    return f.IsNull() ? QByteArray() : f.NativePathBytes();
}

void TavraFile::InitWithArchive(const QByteArray& archive) {
    // FromNativeBytes refuses relative and empty paths: an archive never names a file through
    // the current folder.
    const FolderItem item = FolderItem::FromNativeBytes(archive);
    const QString record = AliasMng::CreateAlias(item);
    const std::optional<FolderItem::Stat> info = TavraFileStatOf(item);
    ForgetImageKind();
    SetSeenKind(info);
    std::lock_guard lock(ItemMutex);
    TargetFolderItem = item;
    if (More || !record.isEmpty()) MoreLocked().AliasRecord = record;
    if (info) LastUpdate = info->modifiedNs;
}

double TavraFile::GetLastUpdateTime() {
    return double(LastUpdateNs()) / 1e9;
}

bool TavraFile::Equals(const FolderItem& other) {
    const FolderItem t = TrueFolderItem();
    if (other.IsNull() || t.IsNull()) return other.IsNull() && t.IsNull();
    return other.NativePathBytes() == t.NativePathBytes();
}

bool TavraFile::Equals(TavraFile& other) {
    return Equals(other.TrueFolderItem());
}

int64_t TavraFile::LastUpdateNs() const {
    std::lock_guard lock(ItemMutex);
    return LastUpdate;
}

QString TavraFile::AliasRecordText() const {
    std::lock_guard lock(ItemMutex);
    return RecordLocked();
}

QString TavraFile::RecordLocked() const { return More ? More->AliasRecord : QString(); }

void TavraFile::MarkViewChanged(const std::shared_ptr<TavraFileView>& view) { view->Update(); }
