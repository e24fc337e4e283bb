/*
 * Holds the settings as one dictionary in memory and stores it as a single archive file.
 * InitWithFolderItem comes first: it sets the file and an empty dictionary, then reads the file or
 * has it created in the background. SetPref and DelItem change memory alone, and SavePref writes
 * the whole dictionary. Keys may be paths with ":" between the fields, which the prefix methods
 * search by walking all entries. Failures inside the accessors are caught, reported through
 * PrefMng_Error and answered with a neutral value.
 */
#include "settings/PrefMng.h"

#include <cerrno>

#include "foundation/AtomicSave.h"
#include "foundation/ErrMng.h"
#include "foundation/MainThread.h"
#include "framework/Exceptions.h"
#include "settings/DictionaryServices.h"
#include "settings/PrefMng_OutLink.h"
#include "settings/SettingsFile.h"

using PrefMng_OutLink::PrefMng_Error;
using PrefMng_OutLink::PrefMng_Log;

namespace {
// Whether the key's first characters equal the prefix, letter case ignored.
bool BeginsWith(const QString& key, const QString& prefix) {
    return key.size() >= prefix.size() && QStringView(key).left(prefix.size()).compare(prefix, Qt::CaseInsensitive) == 0;
}

// Fields are the parts between colons: "" has 0, "a" has 1 and "a:b" has 2. A closing colon counts
// as one more field, so "a:" also has 2.
int FieldCount(const QString& text) { return text.isEmpty() ? 0 : int(text.count(QLatin1Char(':'))) + 1; }

QString FailureText(std::exception_ptr failure) { return ToRuntimeException(failure).Message(); }
}  // namespace

// Throws while no dictionary is set, that is before InitWithFolderItem; the accessors call it
// inside their try blocks, so this ends as a report and not as a crash.
Dictionary& PrefMng::Dict() const {
    if (!ColPref) throw NilObjectException(QStringLiteral("PrefMng has no dictionary"));
    return *ColPref;
}

// Waits when this object has queued the creation of its file, so that the write is not cut off if
// the program ends next.
PrefMng::~PrefMng() {
    if (m_creating) AtomicSave::WaitForBackgroundSaves();
}

FolderItem PrefMng::GetPrefF() { return PrefF; }

// Both an absent key and a failure give the nil Variant; just the failure is reported.
Variant PrefMng::GetPref(const QString& key) {
    try {
        const Variant k(key);
        return Dict().HasKey(k) ? Dict().Value(k) : Variant();
    } catch (...) {
        PrefMng_Error(QStringLiteral("PrefMng:GetPref"), false);
        return Variant();
    }
}

// True means that there was no file to work with and nothing was changed. Failures to read or
// create the file still answer false, and the store then goes on with an empty dictionary.
bool PrefMng::InitWithFolderItem(const FolderItem& file) {
    if (file.IsNull()) {
        PrefMng_Log(QStringLiteral("ディレクトリが存在しません。初期化を中止します。"));
        return true;
    }
    try {
        // All state is reset before loading, so no entries and no m_fileKept of an earlier file
        // carry over.
        PrefF = file;
        ColPref = NewDictionary();
        m_fileKept = false;
        // Temporary files of a save that was killed before its rename.
        AtomicSave::RemoveLeftoversOf(PrefF.NativePathBytes());
        if (!PrefF.Exists()) {
            PrefMng_Log(PrefF.Name() + QStringLiteral("は存在しません。新規に作成します。"));
            CreateInBackground();
        } else {
            PrLoadPref();
        }
        PrefMng_Log(PrefF.Name() + QStringLiteral("を展開します。"));
    } catch (...) {
        PrefMng_Error(QStringLiteral("PrefMng:InitWithFolderItem"), true);
    }
    return false;
}

bool PrefMng::InitWithFolderItem(const FolderItem& file, const QString& type, const QString& creator) {
    if (file.IsNull()) return InitWithFolderItem(file);
    auto setTypeAndCreator = [&]() {
        bool done = true;
        // "&=" does not stop at the first failure, so the creator is still set when the type could
        // not be.
        if (!type.isEmpty()) done &= SettingsFile::SetAttribute(file.AbsolutePath(), SettingsFile::TypeAttribute, type.toUtf8());
        if (!creator.isEmpty())
            done &= SettingsFile::SetAttribute(file.AbsolutePath(), SettingsFile::CreatorAttribute, creator.toUtf8());
        return done;
    };
    // A missing file gets them once the one-argument form has created it (on the save thread).
    const bool existed = file.Exists();
    // An existing file gets its attributes before it is loaded. If that fails they are tried once
    // more below, and only a second failure is logged.
    const bool set = existed && setTypeAndCreator();
    const bool answer = InitWithFolderItem(file);
    // The attributes need a file to sit on, so this form waits for the write that the one-argument
    // form merely queues.
    if (!existed) AtomicSave::WaitForBackgroundSaves();
    if (!set && file.Exists() && !setTypeAndCreator())
        PrefMng_Log(file.Name() + QStringLiteral("の種類とクリエータを設定できません"));
    return answer;
}

void PrefMng::PrLoadPref() {
    try {
        const QString path = PrefF.AbsolutePath();
        // Missing, or no file to read (a folder, a link to nothing): the save says why it cannot
        // write there. A link to a file is read as the save will write it: through the link.
        if (!SettingsFile::IsRegularFile(path)) return;
        const auto bytes = SettingsFile::ReadAll(path, MaxFileBytes);
        if (!bytes) {
            KeepDamagedFile(QStringLiteral("読み込めません"));
            return;
        }
        // The archive is read into a separate pointer, and ColPref is replaced only after full
        // success. A damaged file therefore never leaves a half-filled store.
        DictionaryPtr read;
        try {
            read = DictionaryServices::Dictionary_InitDictWithArchive(*bytes);
        } catch (const RuntimeException& e) {
            KeepDamagedFile(e.Message());
            return;
        }
        // Null means that the first block is not a dictionary. A file of zero bytes does not come
        // here: it reads as an empty dictionary.
        if (!read) {
            KeepDamagedFile(QStringLiteral("辞書がありません"));
            return;
        }
        ColPref = read;
    } catch (...) {
        PrefMng_Error(QStringLiteral("PrefMng:LoadPref"), true);
    }
}

void PrefMng::KeepDamagedFile(const QString& reason) {
    PrefMng_Error(PrefF.Name() + QStringLiteral("を読み込めません：") + reason, false);
    const QString aside = SettingsFile::KeepDamagedFile(
        PrefF.AbsolutePath(),
        QStringLiteral("設定ファイル「%1」を読み込めませんでした。壊れたファイルは「%2」として保存し、初期設定で起動します。"),
        QStringLiteral("設定ファイル「%1」を読み込めませんでした。ファイルはそのまま残し、初期設定で起動します。"
                       "今回の設定の変更は保存されません。"));
    // An empty answer means that the damaged file is still in its place. SavePref then refuses to
    // write, so that the initial settings do not replace the user's data.
    m_fileKept = aside.isEmpty();
}

// The new file holds the archive of the empty dictionary, which the store starts from without
// reading it back. Its fsyncs would hold the caller (the program's start) back: it is written on
// the save thread, reported as SavePref reports. A file made meanwhile by someone else is kept.
void PrefMng::CreateInBackground() {
    m_creating = true;
    // The callback gets its own copy of the item and does not touch this object from the save
    // thread.
    const FolderItem file = PrefF;
    // The archive bytes are made here, before the hand-over, so later changes to ColPref cannot
    // race with the save thread.
    AtomicSave::WriteFileInBackground(
        file.NativePathBytes(), DictionaryServices::Dictionary_Description(ColPref), AtomicSave::Existing::Keep,
        [file](const AtomicSave::Result& saved) {
            if (saved.Ok()) {
                PrefMng_Log(file.Name() + QStringLiteral("を保存しました。"));
            } else if (saved.error != EEXIST) {
                const QString reason = file.Name() + QStringLiteral("を書き込めません：") + saved.message;
                // The error report is posted to the main thread, because this callback does not
                // run there.
                MainThread::Post([reason] { PrefMng_Error(QStringLiteral(" PrefMng:SavePref") + QChar(13) + reason, true); });
            }
        });
}

void PrefMng::SavePref() { SavePref(true); }

void PrefMng::SavePref(bool) {
    try {
        // Thrown inside the try block on purpose of reporting: the handler below turns it, like a
        // failed write, into one error message with the reason.
        if (PrefF.IsNull()) throw NilObjectException(QStringLiteral("PrefMng has no file"));
        if (m_fileKept) {
            PrefMng_Error(PrefF.Name() + QStringLiteral("は読み込めなかったファイルのため上書きしません"), false);
            return;
        }
        QString error;
        if (!SettingsFile::WriteAll(PrefF.AbsolutePath(), DictionaryServices::Dictionary_Description(ColPref), &error))
            throw IOException(PrefF.Name() + QStringLiteral("を書き込めません：") + error);
        PrefMng_Log(PrefF.Name() + QStringLiteral("を保存しました。"));
    } catch (...) {
        PrefMng_Error(QStringLiteral(" PrefMng:SavePref") + QChar(13) + FailureText(std::current_exception()), true);
    }
}

void PrefMng::SetPref(const QString& key, const Variant& value) {
    if (key.isEmpty()) return;
    try {
        // A nil value is stored as a text of one blank, so the key stays present and GetPref
        // answers " " for it.
        Dict().SetValue(Variant(key), value.IsNull() ? Variant(QStringLiteral(" ")) : value);
    } catch (...) {
        PrefMng_Error(QStringLiteral("PrefMng:SetPref"), false);
    }
}

// Counts matching keys at any depth, unlike GetPrefCount; the empty prefix counts all entries.
int32_t PrefMng::GetItemCount(const QString& prefix) {
    try {
        if (prefix.isEmpty()) return PrGetAllItemCount();
        int32_t count = 0;
        const int32_t all = Dict().Count();
        for (int32_t i = 0; i < all; ++i)
            if (BeginsWith(Dict().Key(i).StringValue(), prefix)) ++count;
        return count;
    } catch (...) {
        PrefMng_Error(QStringLiteral("PrefMng:GetItemCount"), false);
        return 0;
    }
}

// Counts the keys exactly one field below the prefix. With the keys "a", "a:b" and "a:b:c", the
// prefix "a:" is cut to "a", which has 1 field, so keys with 2 fields count and the answer is 1.
// The empty prefix counts the keys without a colon.
int32_t PrefMng::GetPrefCount(const QString& prefix) {
    const int fields = FieldCount(PrCutLastCoron(prefix)) + 1;
    int32_t count = 0;
    const int32_t all = PrGetAllItemCount();
    for (int32_t i = 0; i < all; ++i) {
        const QString key = PrGetKeyWordAtIndex(i);
        if (BeginsWith(key, prefix) && FieldCount(key) == fields) ++count;
    }
    return count;
}

// The index runs over the matching entries alone. With the keys "a:x", "b:y" and "a:z", prefix
// "a:" and index 1 give the value of "a:z". A negative index or one past the last match gives "".
QString PrefMng::GetItemAtIndex(const QString& prefix, int32_t index) {
    try {
        if (prefix.isEmpty()) return PrGetPrefAtIndex(index);
        int32_t found = 0;
        const int32_t all = Dict().Count();
        for (int32_t i = 0; i < all; ++i) {
            const QString key = Dict().Key(i).StringValue();
            if (!BeginsWith(key, prefix)) continue;
            if (found == index) return GetPref(key).StringValue();
            ++found;
        }
        return QString();
    } catch (...) {
        PrefMng_Error(QStringLiteral("PrefMng:GetItemAtIndex"), false);
        return QString();
    }
}

// The empty prefix matches every key and so empties the store.
void PrefMng::DelItem(const QString& prefix) {
    try {
        // From the end, so removals do not move the entries still to be looked at.
        for (int32_t i = Dict().Count() - 1; i >= 0; --i)
            if (BeginsWith(Dict().Key(i).StringValue(), prefix)) PrRemoveItemAtIndex(i);
    } catch (...) {
        PrefMng_Error(QStringLiteral("PrefMng:DelItem"), false);
    }
}

QString PrefMng::Ex_GetKeyWordAtIndex(int32_t index) {
    try {
        // An index out of range is an ordinary case that gives "" without a report.
        if (index < 0 || index >= Dict().Count()) return QString();
        return Dict().Key(index).StringValue();
    } catch (...) {
        PrefMng_Error(QStringLiteral("PrefMng:GetKeyAtIndex"), false);
        return QString();
    }
}

QString PrefMng::PrGetPrefAtIndex(int32_t index) {
    try {
        if (index < 0 || index >= Dict().Count()) return QString();
        return Dict().ValueAt(index).StringValue();
    } catch (...) {
        PrefMng_Error(QStringLiteral("PrefMng:PrGetPrefAtIndex"), false);
        return QString();
    }
}

// Answers 0 after a failure, so loops bounded by it simply do not run.
int32_t PrefMng::PrGetAllItemCount() {
    try {
        return Dict().Count();
    } catch (...) {
        PrefMng_Error(QStringLiteral("PrefMng:PrGetAllItemCount"), false);
        return 0;
    }
}

QString PrefMng::PrGetKeyWordAtIndex(int32_t index) {
    try {
        if (index < 0 || index >= Dict().Count()) return QString();
        return Dict().Key(index).StringValue();
    } catch (...) {
        PrefMng_Error(QStringLiteral("PrefMng:PrGetKeyWordAtIndex"), false);
        return QString();
    }
}

// Takes off one colon at most: "a:" gives "a", and "a::" gives "a:".
QString PrefMng::PrCutLastCoron(const QString& text) {
    return text.endsWith(QLatin1Char(':')) ? text.left(text.size() - 1) : text;
}

void PrefMng::PrRemoveItemAtIndex(int32_t index) {
    try {
        if (index < 0 || index >= Dict().Count()) return;
        // The position is turned into its key, since the entry is removed by key. Later entries
        // then move down, which is why DelItem walks backwards.
        Dict().Remove(Dict().Key(index));
    } catch (...) {
        PrefMng_Error(QStringLiteral("PrefMng:PrRemoveItemAtIndex"), false);
    }
}
