#include "picedit/PicEditPrefCenter.h"

#include "foundation/AtomicSave.h"
#include "foundation/ErrMng.h"
#include "foundation/LogMng.h"
#include "framework/Exceptions.h"
#include "framework/FolderItem.h"
#include "picedit/PicEditOutLink.h"
#include "settings/SettingsFile.h"

namespace {

constexpr qint64 kPrefCenterMaxFileBytes = 64LL * 1024 * 1024;

struct PrefCenterState {
    DictionaryPtr store;  // DicPref: none until read or set
    FolderItem file;      // PrefF: found on first use
    bool fileKept = false;  // a damaged file that could not be moved aside: never read or written again
};

PrefCenterState& PrefCenter() {
    static PrefCenterState state;
    return state;
}

QString PrefCenterSender() { return QStringLiteral("PicEditPrefCenter"); }

// Finds the file in the settings folder; false when the folder cannot be had (tried again later).
bool PrefCenterFindFile() {
    PrefCenterState& s = PrefCenter();
    if (!s.file.IsNull()) return true;
    const FolderItem folder = PicEditOutLink::PrefFolder();
    if (folder.IsNull()) return false;
    s.file = folder.Child(QString::fromLatin1(PicEditPrefCenter::FileName));
    return !s.file.IsNull();
}

void PrefCenterKeepDamaged(const QString& reason) {
    PrefCenterState& s = PrefCenter();
    ErrMng::LogError(PrefCenterSender(), s.file.Name() + QStringLiteral("を読み込めません：") + reason);
    const QString aside = SettingsFile::KeepDamagedFile(
        s.file.AbsolutePath(),
        QStringLiteral("編集の設定ファイル「%1」を読み込めませんでした。壊れたファイルは「%2」として保存し、"
                       "編集の設定は初期値で続けます。"),
        QStringLiteral("編集の設定ファイル「%1」を読み込めませんでした。ファイルはそのまま残し、編集の設定は初期値で続けます。"
                       "今回の編集の設定は保存されません。"));
    s.fileKept = aside.isEmpty();
}

// Reads the file into the store when there is none yet. A missing file leaves the store none.
void PrefCenterLoad() {
    PrefCenterState& s = PrefCenter();
    if (s.store || s.fileKept || !PrefCenterFindFile()) return;
    const QString path = s.file.AbsolutePath();
    // Temporary files of saves that were killed before their rename.
    AtomicSave::RemoveLeftoversOnce(s.file.NativePathBytes());
    if (!SettingsFile::IsRegularFile(path)) return;
    const auto bytes = SettingsFile::ReadAll(path, kPrefCenterMaxFileBytes);
    if (!bytes) {
        PrefCenterKeepDamaged(QStringLiteral("読み込めません"));
        return;
    }
    QString failure;
    DictionaryPtr read = PicEditPrefCenter::ReadStore(*bytes, &failure);
    if (!read) {
        PrefCenterKeepDamaged(failure);
        return;
    }
    s.store = std::move(read);
}

}  // namespace

namespace PicEditPrefCenter {

DictionaryPtr ReadStore(const QByteArray& bytes, QString* failure) {
    try {
        DictionaryPtr read = PicEditOutLink::InitDict(bytes);
        if (!read && failure) *failure = QStringLiteral("辞書がありません");
        return read;
    } catch (...) {
        if (failure) *failure = ToRuntimeException(std::current_exception()).Message();
    }
    return nullptr;
}

DictionaryPtr GetDict(const QString& functionName) {
    PrefCenterLoad();
    const DictionaryPtr& store = PrefCenter().store;
    if (!store) return nullptr;
    return store->Lookup(Variant(functionName), Variant()).ObjectAs<Dictionary>();
}

void SetDict(const QString& functionName, const DictionaryPtr& dict) {
    PrefCenterState& s = PrefCenter();
    // Read what the file holds first: an empty store would replace every other answer at quit.
    PrefCenterLoad();
    if (!s.store) s.store = NewDictionary();
    if (dict) s.store->SetValue(Variant(functionName), Variant(dict));
}

DictionaryPtr CreateDict(const QString& functionName) {
    DictionaryPtr dict = NewDictionary();
    dict->SetValue(Variant("EditFunctionName"), Variant(functionName));
    return dict;
}

void Save() {
    PrefCenterState& s = PrefCenter();
    if (!s.store) return;
    if (!PrefCenterFindFile()) return;
    if (s.fileKept) {
        ErrMng::LogError(PrefCenterSender(), s.file.Name() + QStringLiteral("は読み込めなかったファイルのため上書きしません"));
        return;
    }
    QString error;
    try {
        if (!SettingsFile::WriteAll(s.file.AbsolutePath(), PicEditOutLink::ArchiveDict(s.store), &error)) {
            ErrMng::LogError(PrefCenterSender(), s.file.Name() + QStringLiteral("を保存できません：") + error);
            return;
        }
    } catch (...) {
        // A value that cannot be archived: the old file stays as it was.
        const RuntimeException failure = ToRuntimeException(std::current_exception());
        ErrMng::LogError(PrefCenterSender(), s.file.Name() + QStringLiteral("を保存できません：") + failure.Message());
        return;
    }
    LogMng::AddToLog(PrefCenterSender(), s.file.Name() + QStringLiteral("を保存しました。"));
}

void SavePicEditPrefCenter() { Save(); }

void ReleasePicEditPrefCenter() { PrefCenter() = PrefCenterState(); }

}  // namespace PicEditPrefCenter
