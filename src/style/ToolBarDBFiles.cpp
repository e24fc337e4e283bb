// The store's item files: adding, removing and writing the order back into their names.
#include "style/ToolBarDB.h"

#include <algorithm>
#include <cerrno>
#include <mutex>

#include "foundation/AtomicSave.h"
#include "foundation/ErrMng.h"
#include "model/AliasMng.h"
#include "model/BasicFileInfo.h"
#include "model/FileAction.h"
#include "model/TavraFile.h"
#include "model/TavraFolder.h"
#include "model/TavraFolderMng.h"

namespace {
const QString kToolBarFilesSender = QStringLiteral("ToolBarDB");
const QByteArray kToolBarFilesExtension = QByteArrayLiteral(".alias");
// Numbers beyond this are read as this, so a file named with a run of digits cannot overflow.
constexpr int64_t kToolBarFilesMaxNumber = 999'999'999;
// Item files' names stay 7 bytes below the limit, as the store has always made them (the atomic
// save's temporary name fits any name).
constexpr int kToolBarFilesMaxNameBytes = FileAction::kMaxNameBytes - 7;
// Attempts at a free temporary name during Save.
constexpr int kToolBarFilesTempTries = 100;

bool toolBarIsItemFile(const FolderItem& file) {
    return BasicFileInfo::FInfo_GetNameExtension(file.Name()).compare(QLatin1String("alias"), Qt::CaseInsensitive) == 0;
}

// The name an item file carries for its target; the root has none that can be part of a name.
QByteArray toolBarNamePart(const FolderItem& target) {
    const QByteArray name = target.NameBytes();
    return name == "/" ? QByteArray() : name;
}

// The name without its number prefix and its ".alias": what an item keeps when its target
// cannot tell a better one.
QByteArray toolBarBareName(const QByteArray& fileName) {
    QByteArray name = fileName;
    if (name.toLower().endsWith(kToolBarFilesExtension)) name.chop(kToolBarFilesExtension.size());
    int digits = 0;
    while (digits < name.size() && name[digits] >= '0' && name[digits] <= '9') ++digits;
    return name.mid(digits);
}
}  // namespace

QByteArray ToolBarDB::ItemFileName(int64_t number, const QByteArray& targetName) {
    const QByteArray prefix = QByteArray::number(number).rightJustified(3, '0');
    const int budget = kToolBarFilesMaxNameBytes - int(prefix.size()) - int(kToolBarFilesExtension.size());
    return prefix + FileAction::CutNameBytes(targetName, budget) + kToolBarFilesExtension;
}

int64_t ToolBarDB::NumberPrefix(const QByteArray& name) {
    int64_t value = -1;
    for (const char c : name) {
        if (c < '0' || c > '9') break;
        value = std::min(kToolBarFilesMaxNumber, (value < 0 ? 0 : value * 10) + (c - '0'));
    }
    return value;
}

struct ToolBarDB::BackgroundFailures {
    std::mutex mutex;
    std::vector<FolderItem> files;
};

void ToolBarDB::CreateItemsInBackground(const std::vector<FolderItem>& files) {
    settleBackgroundItems();
    const FolderItem folder = m_folder ? m_folder->TrueFolderItem() : FolderItem();
    if (folder.IsNull() || !folder.Exists()) {
        ErrMng::LogError(kToolBarFilesSender, QStringLiteral("ERROR@CreateItem --ツールバーフォルダが見つかりません"));
        return;
    }
    if (!m_background) m_background = std::make_shared<BackgroundFailures>();
    for (const FolderItem& file : files) {
        if (file.IsNull() || !file.Exists()) continue;
        const QByteArray record = AliasMng::TextToHandle(AliasMng::CreateAlias(file));
        const int64_t number = std::max(m_highestNumber + 1, m_entryCount);
        const FolderItem itemFile = folder.ChildBytes(ItemFileName(number, toolBarNamePart(file)));
        if (itemFile.IsNull()) continue;
        m_highestNumber = std::max(m_highestNumber, number);
        ++m_entryCount;
        AtomicSave::WriteFileInBackground(itemFile.NativePathBytes(), record, AtomicSave::Existing::Keep,
                                          [failures = m_background, itemFile](const AtomicSave::Result& saved) {
                                              if (saved.Ok()) return;
                                              std::lock_guard lock(failures->mutex);
                                              failures->files.push_back(itemFile);
                                          });
        TavraFilePtr entry = file.Directory() ? TavraFilePtr(TavraFolderMng::NewTavraFolder(file)) : TavraFile::New(file);
        entry->CreateAlias();
        if (ToolBarItemPtr item = ToolBarItemView::Make(entry, itemFile)) m_items.push_back(std::move(item));
        m_folderStale = true;
    }
}

void ToolBarDB::settleBackgroundItems() {
    if (!m_background) return;
    AtomicSave::WaitForBackgroundSaves();
    std::vector<FolderItem> failed;
    {
        std::lock_guard lock(m_background->mutex);
        failed.swap(m_background->files);
    }
    m_background.reset();
    if (failed.empty()) return;
    for (const FolderItem& file : failed) {
        const auto it = std::find_if(m_items.begin(), m_items.end(),
                                     [&file](const ToolBarItemPtr& item) { return item && item->AliasFile == file; });
        if (it != m_items.end()) m_items.erase(it);
        m_entryCount = std::max<int64_t>(0, m_entryCount - 1);
        ErrMng::LogError(kToolBarFilesSender,
                         QStringLiteral("ERROR@CreateItem --項目の追加に失敗しました。初期設定フォルダが書込めない状態です"));
    }
    m_folderStale = true;
    RedrawViews();
}

void ToolBarDB::CreateItem(const FolderItem& file) {
    settleBackgroundItems();
    if (file.IsNull() || !file.Exists()) return;
    const FolderItem folder = m_folder ? m_folder->TrueFolderItem() : FolderItem();
    if (folder.IsNull() || !folder.Exists()) {
        ErrMng::LogError(kToolBarFilesSender, QStringLiteral("ERROR@CreateItem --ツールバーフォルダが見つかりません"));
        return;
    }
    const QByteArray record = AliasMng::TextToHandle(AliasMng::CreateAlias(file));
    FolderItem itemFile;
    // A name taken behind the store's back (a file put into the folder by hand) is met once:
    // the folder is counted again and the next number tried; an existing file is never replaced.
    for (int attempt = 0; attempt < 2 && itemFile.IsNull(); ++attempt) {
        const int64_t number = std::max(m_highestNumber + 1, m_entryCount);
        const FolderItem candidate = folder.ChildBytes(ItemFileName(number, toolBarNamePart(file)));
        if (candidate.IsNull()) return;
        const AtomicSave::Result saved = AtomicSave::WriteFile(candidate.NativePathBytes(), record, AtomicSave::Existing::Keep);
        if (saved.Ok()) {
            itemFile = candidate;
            m_highestNumber = std::max(m_highestNumber, number);
            ++m_entryCount;
        } else if (saved.error == EEXIST && attempt == 0) {
            scanFolder();
        } else {
            break;
        }
    }
    if (itemFile.IsNull()) {
        ErrMng::LogError(kToolBarFilesSender,
                         QStringLiteral("ERROR@CreateItem --項目の追加に失敗しました。初期設定フォルダが書込めない状態です"));
        return;
    }
    TavraFilePtr entry = file.Directory() ? TavraFilePtr(TavraFolderMng::NewTavraFolder(file)) : TavraFile::New(file);
    entry->CreateAlias();
    if (ToolBarItemPtr item = ToolBarItemView::Make(entry, itemFile)) m_items.push_back(std::move(item));
    m_folderStale = true;
}

void ToolBarDB::RemoveItem(const ToolBarItemView* item) {
    settleBackgroundItems();
    if (!item) return;
    const FolderItem file = item->GetAliasFolderItem();
    const int32_t index = IndexOf(item);
    // Keep the item alive until its file is dealt with: the list may hold its last reference.
    const ToolBarItemPtr keep = index >= 0 ? m_items[size_t(index)] : nullptr;
    if (index >= 0) m_items.erase(m_items.begin() + index);
    if (file.IsNull()) return;
    if (!toolBarIsItemFile(file)) {
        ErrMng::LogError(kToolBarFilesSender,
                         QStringLiteral("RemoveItem:このファイルはツールバー項目でない可能性があります。安全のため、削除をスキップします"));
        return;
    }
    FolderItem doomed = file;
    if (doomed.Delete()) {
        m_entryCount = std::max<int64_t>(0, m_entryCount - 1);
        m_folderStale = true;
    } else if (doomed.Exists()) {
        ErrMng::LogError(kToolBarFilesSender, QStringLiteral("RemoveItem:") + file.AbsolutePath() +
                                                  QStringLiteral(",ErrCode=") + QString::number(doomed.LastErrorCode()));
    }
}

QByteArray ToolBarDB::savedNamePart(const ToolBarItemView& item) const {
    const TavraFilePtr target = item.GetTvFItem();
    if (target->ShouldResolveAlias) {
        // An item standing on its own item file takes its target's name once that resolves.
        const FolderItem resolved = target->GetFolderItem();
        if (!resolved.IsNull() && resolved.Exists()) return toolBarNamePart(resolved);
    } else if (target->Exists()) {
        const FolderItem current = target->TrueFolderItem();
        if (!current.IsNull()) return toolBarNamePart(current);
    }
    return toolBarBareName(item.GetAliasFolderItem().NameBytes());
}

bool ToolBarDB::Save() {
    settleBackgroundItems();
    struct Rename {
        ToolBarItemView* item;
        int64_t position;
        QByteArray finalName;
        FolderItem file;
        bool parked = false;
    };
    std::vector<Rename> renames;
    for (size_t i = 0; i < m_items.size(); ++i) {
        ToolBarItemView& item = *m_items[i];
        const FolderItem file = item.GetAliasFolderItem();
        if (file.IsNull() || !toolBarIsItemFile(file)) continue;
        const QByteArray finalName = ItemFileName(int64_t(i), savedNamePart(item));
        if (file.NameBytes() != finalName) renames.push_back({&item, int64_t(i), finalName, file});
    }
    if (renames.empty()) return true;
    bool allDone = true;
    auto logFailure = [&allDone](const FolderItem& from, const QByteArray& to, int error) {
        allDone = false;
        ErrMng::LogError(kToolBarFilesSender, QStringLiteral("Save:") + from.AbsolutePath() + QStringLiteral(" -> ") +
                                                  QString::fromUtf8(to) + QStringLiteral(",ErrCode=") + QString::number(error));
    };
    // Pass 1: every file to a free temporary name that already carries its new number, so two
    // items trading names never meet and a save cut short still loads every item in order.
    for (Rename& r : renames) {
        const QByteArray number = QByteArray::number(r.position).rightJustified(3, '0');
        int error = 0;
        for (int k = 1; k <= kToolBarFilesTempTries && !r.parked; ++k) {
            FolderItem moving = r.file;
            const QByteArray temp = number + "~save" + QByteArray::number(k) + kToolBarFilesExtension;
            if (moving.RenameBytes(temp)) {
                r.file = moving;
                r.item->AliasFile = moving;
                r.parked = true;
            } else {
                error = moving.LastErrorCode();
                if (error != EEXIST) break;
            }
        }
        if (!r.parked) logFailure(r.file, r.finalName, error);
    }
    // Pass 2: the temporary names to the final ones; a name still taken keeps the temporary one.
    for (Rename& r : renames) {
        if (!r.parked) continue;
        FolderItem moving = r.file;
        if (moving.RenameBytes(r.finalName))
            r.item->AliasFile = moving;
        else
            logFailure(r.file, r.finalName, moving.LastErrorCode());
    }
    m_folderStale = true;
    return allDone;
}
