#include "model/TavraPickUpFolder.h"

#include <QString>

#include <algorithm>
#include <cerrno>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "foundation/ErrMng.h"
#include "foundation/LogMng.h"
#include "foundation/ModMessage.h"
#include "framework/Exceptions.h"
#include "model/BasicFileInfo.h"
#include "model/TavraFileView.h"
#include "settings/DictionaryFile.h"
#include "settings/DictionaryServices.h"
#include "settings/SettingsFile.h"
#include "settings/SpFolders.h"

namespace {
const QString kLogSender = QStringLiteral("TavraPickUpFolder");
const QString kPickUpFolderSender = QStringLiteral("TavraPickupFolder");
const QByteArray kFormatLine = QByteArrayLiteral("!Format=[Dic]");
constexpr int32_t kPickUpCautionIcon = 2;

// The live pickups by the absolute path of their files.
std::mutex g_liveMutex;
std::map<QByteArray, TavraPickUpFolder*> g_live;

// A pickup file whose dictionary was read here: the file object takes the dictionary as it is,
// so the file is parsed once and a damaged file never reaches the file object (which would move
// it aside) or its Save.
class ReadPickupFile : public DictionaryFile {
public:
    ReadPickupFile(const FolderItem& file, DictionaryPtr dictionary) : DictionaryFile(FolderItem()) {
        SaveFile = file;
        Dic = dictionary ? std::move(dictionary) : NewDictionary();
    }
};

enum class FileState { Missing, Read, Unreadable };

// Reads the pickup file as DictionaryFile does (format line without regard to letter case,
// LF, CR or CR LF after it), without touching it on failure.
FileState ReadPickup(const FolderItem& file, DictionaryPtr& dictionary) {
    const auto info = file.Info();
    if (!info) return FileState::Missing;
    // A link is followed to its file, as the save writes through it; a link to nothing or to no
    // regular file can be neither read nor saved.
    if (!SettingsFile::IsRegularFile(file.AbsolutePath())) return FileState::Unreadable;
    const auto bytes = SettingsFile::ReadAll(file.AbsolutePath(), DictionaryFile::MaxFileBytes);
    if (!bytes) return FileState::Unreadable;
    qsizetype end = 0;
    while (end < bytes->size() && (*bytes)[end] != '\n' && (*bytes)[end] != '\r') ++end;
    if (bytes->left(end).compare(kFormatLine, Qt::CaseInsensitive) != 0) return FileState::Unreadable;
    qsizetype start = end;
    if (start < bytes->size() && (*bytes)[start] == '\r') ++start;
    if (start < bytes->size() && (*bytes)[start] == '\n') ++start;
    try {
        dictionary = DictionaryServices::Dictionary_InitDictWithArchive(bytes->mid(start));
    } catch (const RuntimeException& e) {
        ErrMng::LogError(kPickUpFolderSender, file.Name() + QStringLiteral("を読み込めません：") + e.Message());
        return FileState::Unreadable;
    }
    return dictionary ? FileState::Read : FileState::Unreadable;
}

// The pickup files being read on this thread (the archive reader makes the pickups listed in
// a pickup while its file is read).
thread_local std::vector<QByteArray> t_beingRead;

class BeingRead {
public:
    explicit BeingRead(const FolderItem& file) { t_beingRead.push_back(file.NativePathBytes()); }
    ~BeingRead() { t_beingRead.pop_back(); }
    BeingRead(const BeingRead&) = delete;
    BeingRead& operator=(const BeingRead&) = delete;
};

bool IsBeingRead(const FolderItem& file) {
    return std::find(t_beingRead.begin(), t_beingRead.end(), file.NativePathBytes()) != t_beingRead.end();
}

TavraPickUpFolderPtr LockLive(TavraPickUpFolder* pickup) {
    if (!pickup) return nullptr;
    return std::dynamic_pointer_cast<TavraPickUpFolder>(pickup->weak_from_this().lock());
}

// Logs the start of a construction and creates a missing pickup file (empty, its extension
// hidden) before the folder part opens it, so that it opens an existing file.
const FolderItem& PrepareFile(const FolderItem& file) {
    LogMng::AddToLog(kLogSender, QStringLiteral("初期化開始"));
    if (file.IsNull() || file.Info()) return file;
    ReadPickupFile created(file, NewDictionary());
    if (created.Save()) return file;
    FolderItem made = file;
    if (!made.SetExtensionVisible(false))
        LogMng::AddToLog(kLogSender, file.Name() + QStringLiteral("の拡張子を隠せません"));
    return file;
}
}  // namespace

// ---- Making and finding pickups.

TavraPickUpFolder::TavraPickUpFolder(const FolderItem& file) : TavraFolder(PrepareFile(file)) {
    IsInited = !file.IsNull();
    if (IsInited) {
        AttachFile(file);
        // The Open event: a pending change, so that the list is loaded and cleaned up now.
        IsPickupChanged = true;
        Update();
        Register(file);
    }
    LogMng::AddToLog(kLogSender, QStringLiteral("初期化完了"));
}

TavraPickUpFolder::~TavraPickUpFolder() {
    try {
        // A pickup sharing another one's list leaves the file to that one.
        const bool ownsFile = !m_primary;
        if (ownsFile && ShouldDeleteWhenClose && PickUpFile && !m_unreadable)
            PickUpFile->Delete();
        else if (ownsFile && IsInited)
            SavePickup();
    } catch (const RuntimeException& e) {
        ErrMng::LogError(kPickUpFolderSender, QStringLiteral("Close:") + e.Message());
    } catch (...) {
        // A destructor raises nothing; the file keeps what it held.
    }
    Unregister();
}

TavraPickUpFolderPtr TavraPickUpFolder::LiveFor(const FolderItem& file) {
    if (file.IsNull()) return nullptr;
    std::lock_guard lock(g_liveMutex);
    const auto found = g_live.find(file.NativePathBytes());
    return found == g_live.end() ? nullptr : LockLive(found->second);
}

TavraPickUpFolderPtr TavraPickUpFolder::ForFile(const FolderItem& file) {
    if (file.IsNull()) return nullptr;
    if (TavraPickUpFolderPtr live = LiveFor(file)) return live;
    return std::make_shared<TavraPickUpFolder>(file);
}

TavraPickUpFolderPtr TavraPickUpFolder::ForArchive(const QByteArray& archive) {
    if (TavraPickUpFolderPtr live = LiveFor(FolderItem::FromNativeBytes(archive))) return live;
    auto pickup = std::make_shared<TavraPickUpFolder>();
    pickup->InitWithArchive(archive);
    return pickup;
}

void TavraPickUpFolder::Register(const FolderItem& file) {
    const QByteArray path = file.NativePathBytes();
    if (path.isEmpty() || path == m_registeredPath) return;
    Unregister();
    {
        // A holder of the other pickup is released only after the lock (its release may end it,
        // and its destructor takes the lock).
        TavraPickUpFolderPtr other;
        std::lock_guard lock(g_liveMutex);
        auto& slot = g_live[path];
        if (slot && slot != this) other = LockLive(slot);
        // A pickup that no shared pointer holds any more (or never held) gives its place up.
        if (!other) {
            slot = this;
            m_registeredPath = path;
            return;
        }
        m_primary = other;
    }
    // Another pickup holds the file: this one shows that one's list from now on.
    LogMng::AddToLog(kPickUpFolderSender, file.Name() + QStringLiteral(":開いているピックアップと共有"));
}

void TavraPickUpFolder::Unregister() {
    if (m_registeredPath.isEmpty()) return;
    std::lock_guard lock(g_liveMutex);
    const auto found = g_live.find(m_registeredPath);
    if (found != g_live.end() && found->second == this) g_live.erase(found);
    m_registeredPath.clear();
}

void TavraPickUpFolder::AttachFile(const FolderItem& file) {
    DictionaryPtr dictionary;
    m_unreadable = false;
    FileState state;
    {
        const BeingRead reading(file);
        state = ReadPickup(file, dictionary);
    }
    switch (state) {
    case FileState::Read:
        PickUpFile = std::make_unique<ReadPickupFile>(file, dictionary);
        break;
    case FileState::Unreadable:
        PickUpFile.reset();
        m_unreadable = true;
        ErrMng::LogError(kPickUpFolderSender, file.Name() + QStringLiteral("を読み込めません。このピックアップへの変更は保存されません"));
        break;
    case FileState::Missing:
        // Restored from an archive, a missing file is made anew (its extension stays shown).
        PickUpFile = std::make_unique<ReadPickupFile>(file, NewDictionary());
        PickUpFile->Save();
        break;
    }
}

bool TavraPickUpFolder::CheckInited(const QString& refusal) const {
    if (IsInited) return true;
    ErrMng::LogError(kPickUpFolderSender, refusal);
    return false;
}

// ---- Archive.

QByteArray TavraPickUpFolder::Archive() {
    if (!CheckInited(QStringLiteral("未初期化状態でのArchiveは受け付けられません"))) return QByteArray();
    return TavraFolder::Archive();
}

void TavraPickUpFolder::InitWithArchive(const QByteArray& archive) {
    const FolderItem file = FolderItem::FromNativeBytes(archive);
    // A pickup listed inside its own file (directly or through other pickups) is read while
    // that file is being read: it stays a reference without a file of its own, so reading ends
    // and it never writes.
    const bool nested = !file.IsNull() && IsBeingRead(file);
    if (nested)
        ErrMng::LogError(kPickUpFolderSender, file.Name() + QStringLiteral("は自身を含むため中身を読み込みません"));
    else if (!file.IsNull())
        AttachFile(file);
    IsInited = true;
    TavraFolder::InitWithArchive(archive);
    if (!file.IsNull() && !nested) Register(file);
}

// ---- The item itself.

FolderItem TavraPickUpFolder::GetFolderItem() {
    if (!CheckInited(QStringLiteral("未初期化状態でのFolderItemメソッドは受け付けられません"))) return FolderItem();
    return TavraFolder::GetFolderItem();
}

QString TavraPickUpFolder::DisplayName() {
    if (!CheckInited(QStringLiteral("未初期化状態でのDisplayNameは受け付けられません"))) return QString();
    const QString name = TavraFolder::DisplayName();
    const FolderItem parent = TrueFolderItem().Parent();
    if (parent.IsNull()) return name;
    FolderItem working;
    try {
        working = SpFolders::Pickups();
    } catch (const RuntimeException&) {
        return name;
    }
    // Paths compare exactly: another letter case names another folder here.
    if (!working.IsNull() && working.NativePathBytes() == parent.NativePathBytes())
        return name + QStringLiteral("[仮保存中]");
    return name;
}

// ---- The list.

void TavraPickUpFolder::LoadContents() {
    DictionaryPtr dictionary = PickUpFile ? PickUpFile->GetDictionary() : nullptr;
    TavraFileList fresh;
    if (dictionary) {
        for (int32_t key = 1; key < INT32_MAX; ++key) {
            const Variant k(key);
            if (!dictionary->HasKey(k)) break;
            if (TavraFilePtr file = dictionary->Value(k).ObjectAs<TavraFile>()) fresh.Append(std::move(file));
        }
    }
    {
        // The former items leave after the lock is let go: a folder item logs when it goes.
        std::lock_guard lock(ContentsMutex);
        IsItemLoaded = true;
        std::swap(Contents, fresh);
    }
}

int32_t TavraPickUpFolder::Count() { return m_primary ? m_primary->Count() : TavraFolder::Count(); }

void TavraPickUpFolder::RemoveSelection() {
    if (m_primary) return m_primary->RemoveSelection();
    TavraFolder::RemoveSelection();
}

void TavraPickUpFolder::RemoveItem(int32_t index) {
    if (m_primary) return m_primary->RemoveItem(index);
    TavraFolder::RemoveItem(index);
}

int32_t TavraPickUpFolder::GetItemNum(const TavraFilePtr& file) {
    return m_primary ? m_primary->GetItemNum(file) : TavraFolder::GetItemNum(file);
}

TavraFilePtr TavraPickUpFolder::GetContentsAtNum(int32_t index) {
    if (!CheckInited(QStringLiteral("未初期化状態でのGetContentsメソッドは受け付けられません"))) return nullptr;
    if (m_primary) return m_primary->GetContentsAtNum(index);
    try {
        Count();  // loads a list that is not loaded yet (the base does so too)
        TavraFilePtr file;
        {
            std::lock_guard lock(ContentsMutex);
            file = Contents.At(index);
        }
        if (!file) return nullptr;
        file->ShouldResolveAlias = true;
        if (const auto view = file->FileView()) {
            view->ShouldUseMask = true;
            view->ShouldDrawAsPickup = true;
        }
        return file;
    } catch (...) {
        return nullptr;
    }
}

void TavraPickUpFolder::AddItem(const TvFList& list) {
    if (!CheckInited(QStringLiteral("未初期化状態でのAddItemは受け付けられません"))) return;
    if (m_primary) return m_primary->AddItem(list);
    TavraFolder::AddItem(list);
    ErrMng::LogError(kPickUpFolderSender, QStringLiteral("メソッドAddItemはTavraFolderに仮想的にファイルを追加する際に使用されます。"
                                             "Pickupへの登録にはMoveFIntoを使用して下さい"));
}

int32_t TavraPickUpFolder::MoveFInto(const std::vector<FolderItem>& items) {
    if (!CheckInited(QStringLiteral("未初期化状態でのMoveFIntoメソッドは受け付けられません"))) return 1000;
    if (m_primary) return m_primary->MoveFInto(items);
    if (items.empty()) return 2;
    // Load first, so that a first loading cannot replace the items added here.
    Count();
    std::vector<TavraFilePtr> added;
    for (const FolderItem& item : items)
        if (!BasicFileInfo::CheckBasicalFileErr(item)) added.push_back(TavraFile::New(item));
    {
        std::lock_guard lock(ContentsMutex);
        for (TavraFilePtr& file : added) Contents.Append(std::move(file));
    }
    IsPickupChanged = true;
    return SaveAndReport();
}

void TavraPickUpFolder::RemoveFromPickupByNum(int32_t index) {
    if (!CheckInited(QStringLiteral("未初期化状態でのRemoveFromメソッドは受け付けられません"))) return;
    if (m_primary) return m_primary->RemoveFromPickupByNum(index);
    if (index < 1 || index > Count()) return;
    TavraFolder::RemoveItem(index);
}

void TavraPickUpFolder::RemoveSelectionFromPickup() {
    if (!CheckInited(QStringLiteral("未初期化状態でのRemoveSelectionメソッドは受け付けられません"))) return;
    if (m_primary) return m_primary->RemoveSelectionFromPickup();
    for (int32_t n = Count(); n >= 1; --n) {
        const TavraFilePtr file = GetContentsAtNum(n);
        if (file && file->IsSelected()) RemoveFromPickupByNum(n);
    }
    SaveAndReport();
}

bool TavraPickUpFolder::Update() {
    if (!CheckInited(QStringLiteral("未初期化状態でのUpdateメソッドは受け付けられません"))) return false;
    if (m_primary) return m_primary->Update();
    if (!IsPickupChanged) return false;
    IsPickupChanged = false;
    const int32_t n = Count();
    // (path, index) of every item whose file exists; missing files take no part.
    std::vector<std::pair<QByteArray, int32_t>> paths;
    paths.reserve(size_t(n));
    for (int32_t i = 1; i <= n; ++i) {
        const TavraFilePtr file = GetContentsAtNum(i);
        if (!file) continue;
        const FolderItem item = file->GetFolderItem();
        if (BasicFileInfo::CheckBasicalFileErr(item)) continue;
        paths.emplace_back(item.NativePathBytes(), i);
        LogMng::AddToLog(kPickUpFolderSender, item.AbsolutePath());
    }
    // Paths compare exactly (two names that differ in letter case are two files here). Sorted by
    // path, then index, every item of a run of equal paths but the last one goes, so the latest
    // registration of a file keeps its place.
    std::sort(paths.begin(), paths.end());
    std::vector<int32_t> marked;
    for (size_t i = 1; i < paths.size(); ++i)
        if (paths[i].first == paths[i - 1].first) marked.push_back(paths[i - 1].second);
    std::sort(marked.begin(), marked.end());
    for (auto it = marked.rbegin(); it != marked.rend(); ++it) RemoveFromPickupByNum(*it);
    return true;
}

// ---- Saving.

int32_t TavraPickUpFolder::SaveAndReport() {
    const int32_t error = SavePickup();
    if (error == 0) return 0;
    const QString reason = PickUpFile && !PickUpFile->SaveErrorText().isEmpty() ? PickUpFile->SaveErrorText()
                                                                                 : qt_error_string(error);
    ModMessage::Msg_ShowMessage(QStringLiteral("ピックアップを保存できません"),
                                TrueFolderItem().Name() + QStringLiteral(" に登録した項目を保存できませんでした。（") +
                                    reason + QStringLiteral("）"),
                                QStringLiteral("OK"), QString(), kPickUpCautionIcon);
    return error;
}

int32_t TavraPickUpFolder::SavePickup() {
    if (m_primary) return m_primary->SavePickup();
    if (m_unreadable) {
        ErrMng::LogError(kPickUpFolderSender, TrueFolderItem().Name() +
                                      QStringLiteral("は読み込めなかったピックアップのため保存しません"));
        return 0;
    }
    if (!PickUpFile) return 0;
    // The file may have been moved or renamed meanwhile: the alias record finds it again. A file
    // that is gone is not made anew.
    FolderItem file = TrueFolderItem();
    if (BasicFileInfo::CheckBasicalFileErr(file)) {
        ErrMng::LogError(kPickUpFolderSender, PickUpFile->File().Name() + QStringLiteral("が見つからないため保存しません"));
        return 0;
    }
    DictionaryPtr dictionary = PickUpFile->GetDictionary();
    if (file != PickUpFile->File()) {
        PickUpFile = std::make_unique<ReadPickupFile>(file, dictionary);
        Register(file);
    }
    dictionary->Clear();
    const int32_t n = Count();
    for (int32_t i = 1; i <= n; ++i) dictionary->SetValue(Variant(i), Variant(GetContentsAtNum(i)));
    if (PickUpFile->Save()) return PickUpFile->SaveError() ? PickUpFile->SaveError() : EIO;
    file.SetMacType(QStringLiteral("PikF"));
    file.SetMacCreator(QStringLiteral("tVra"));
    return 0;
}
