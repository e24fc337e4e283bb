/*
 * Keeps the renamer's settings dictionary in memory, loaded from a preference file and written
 * back when its contents differ from what was read. InitRenamerMng must run first; ScriptLibrary
 * then hands out the named rules stored in the dictionary, adding the presets when there are none.
 * SaveRenamerMng has to come before ReleaseRenamerMng, which drops the dictionary without writing
 * it. A damaged file is moved aside, and when that fails, saving is blocked for the session.
 */
#include "renamer/RenamerMng.h"

#include "foundation/ErrMng.h"
#include "foundation/LogMng.h"
#include "framework/Exceptions.h"
#include "renamer/RenamerPlan.h"
#include "settings/DictionaryServices.h"
#include "settings/SettingsFile.h"
#include "settings/SpFolders.h"

namespace {
// Null before InitRenamerMng and after ReleaseRenamerMng.
DictionaryPtr g_prefDict;
// The file's bytes as last read, against which SaveRenamerMng compares. Empty when no file was
// loaded.
QByteArray g_dictString;
// The file could not be read and could not be moved aside either: it is never overwritten.
bool g_fileKept = false;

// No settings archive of ours comes near this size.
constexpr qint64 kMaxFileBytes = 64 * 1024 * 1024;

void keepDamaged(const FolderItem& file, const QString& reason) {
    ErrMng::LogError(QStringLiteral("RenamerMng"), file.Name() + QStringLiteral("を読み込めません：") + reason);
    const QString aside = SettingsFile::KeepDamagedFile(
        file.AbsolutePath(),
        QStringLiteral("設定ファイル「%1」を読み込めませんでした。壊れたファイルは「%2」として保存し、初期設定で続けます。"),
        QStringLiteral("設定ファイル「%1」を読み込めませんでした。ファイルはそのまま残し、初期設定で続けます。"
                       "今回の設定の変更は保存されません。"));
    // An empty result means the damaged file is still in its place, so SaveRenamerMng must not
    // write over it.
    g_fileKept = aside.isEmpty();
}

DictionaryPtr readSettings(const FolderItem& file) {
    // A missing file is normal, as on a first start, and is neither logged nor moved aside.
    if (file.IsNull() || !SettingsFile::IsRegularFile(file.AbsolutePath())) return nullptr;
    const auto bytes = SettingsFile::ReadAll(file.AbsolutePath(), kMaxFileBytes);
    if (!bytes) {
        keepDamaged(file, QStringLiteral("読み込めません"));
        return nullptr;
    }
    DictionaryPtr read;
    try {
        read = DictionaryServices::Dictionary_InitDictWithArchive(*bytes);
    } catch (const RuntimeException& e) {
        keepDamaged(file, e.Message());
        return nullptr;
    }
    if (!read) {
        keepDamaged(file, QStringLiteral("辞書がありません"));
        return nullptr;
    }
    // Set only after the archive was decoded, so a damaged file leaves no bytes to compare with.
    g_dictString = *bytes;
    return read;
}

// Accepts a dictionary with the right class name, a Version of at least 100 and a CompVer of at
// most 100. Version 120 with CompVer 100 passes; CompVer 101 does not.
bool accepted(const DictionaryPtr& d) {
    if (d->Count() < 1) return false;
    if (!d->HasKey(Variant(QStringLiteral("ClassName")))) return false;
    if (d->Value(Variant(QStringLiteral("ClassName"))).StringValue().compare(QStringLiteral("RenamerMng"), Qt::CaseInsensitive) != 0)
        return false;
    if (!d->HasKey(Variant(QStringLiteral("Version"))) || d->Value(Variant(QStringLiteral("Version"))).Int32Value() <= 99)
        return false;
    if (!d->HasKey(Variant(QStringLiteral("CompVer"))) || d->Value(Variant(QStringLiteral("CompVer"))).Int32Value() > 100)
        return false;
    return true;
}
}  // namespace

namespace RenamerMng {

const std::vector<std::pair<QString, QString>>& Presets() {
    // Built once, on the first call, and kept in this order. As an example, the four-digit rule
    // takes "img7-12", selects "7" and "12", keeps the first and pads it, giving "img0007-12".
    static const std::vector<std::pair<QString, QString>> presets = {
        {QStringLiteral("拡張子を小文字にする"), QStringLiteral("[ファイル名][の指定文字列以外:.][の最後の要素][を小文字にする]")},
        {QStringLiteral("すべてを小文字にする"), QStringLiteral("[ファイル名][を小文字にする]")},
        {QStringLiteral("大文字で始める"), QStringLiteral("[ファイル名][の左:1文字][を大文字にする]")},
        {QStringLiteral("作成日を頭に加える"), QStringLiteral("[作成日:yymmdd_][ファイル名]")},
        {QStringLiteral("修正日を頭に加える"), QStringLiteral("[修正日:yymmdd_][ファイル名]")},
        {QStringLiteral("作成日にする"), QStringLiteral("[作成日:yy年mm月dd日]「作成」")},
        {QStringLiteral("修正日にする"), QStringLiteral("[修正日:yy年mm月dd日]「修正」")},
        {QStringLiteral("最初の数字を4桁に統一する"), QStringLiteral("[ファイル名][の数字部分][の最初の要素][を桁揃えする:4桁]")},
        {QStringLiteral("ファイルサイズを加える"), QStringLiteral("[ファイル名][ファイルサイズ:KB単位]")},
        {QStringLiteral("連番を加える"), QStringLiteral("[連番:0001から]「_」[ファイル名]")},
        {QStringLiteral("連番にする"), QStringLiteral("[連番:0001から]「.」[拡張子]")},
    };
    return presets;
}

FolderItem GetPrefFile() {
    const FolderItem folder = SpFolders::AppPrefFolder();
    // Without a preferences folder the result is a null item, which both reading and saving check
    // for.
    return folder.IsNull() ? FolderItem() : folder.Child(QStringLiteral("RenamerLib.pref"));
}

void InitRenamerMng() {
    // A batch that was stopped half way puts its items back under their old names first.
    try {
        RenamerPlan::RecoverJournals();
    } catch (...) {
        ErrMng::LogError(QStringLiteral("RenamerMng"), QStringLiteral("RecoverJournals"));
    }
    // Must be reset before readSettings, which sets both according to what it finds.
    g_dictString.clear();
    g_fileKept = false;
    DictionaryPtr d;
    try {
        d = readSettings(GetPrefFile());
    } catch (...) {
        ErrMng::LogError(QStringLiteral("RenamerMng"), QStringLiteral("InitRenamerMng"));
        d = nullptr;
    }
    if (!d) d = NewDictionary();
    try {
        if (!accepted(d)) {
            // Only these three keys are written. A loaded dictionary that was not accepted keeps
            // its other entries, its script library included.
            d->SetValue(Variant(QStringLiteral("ClassName")), Variant(QStringLiteral("RenamerMng")));
            d->SetValue(Variant(QStringLiteral("Version")), Variant(int32_t(100)));
            d->SetValue(Variant(QStringLiteral("CompVer")), Variant(int32_t(100)));
        }
    } catch (...) {
        ErrMng::LogError(QStringLiteral("RenamerMng"), QStringLiteral("InitRenamerMng"));
    }
    g_prefDict = d;
}

DictionaryPtr ScriptLibrary() {
    // Before initialization the caller gets a new empty dictionary that is not kept, so rules
    // added to it are lost.
    if (!g_prefDict) return NewDictionary();
    const Variant key(QStringLiteral("ScriptLibrary"));
    // Presets are filled in only when the key is absent or holds something other than a
    // dictionary. A library the user has emptied stays empty.
    if (g_prefDict->HasKey(key)) {
        if (DictionaryPtr library = g_prefDict->Value(key).ObjectAs<Dictionary>()) return library;
        LogMng::AddToLog(QStringLiteral("RenamerMng"),
                         QStringLiteral("ScriptLibraryが辞書ではないため初期のスクリプトに置き換えます"));
    }
    DictionaryPtr library = NewDictionary();
    for (const auto& [name, rule] : Presets()) library->SetValue(Variant(name), Variant(rule));
    // Stored before it is returned, so the next call finds it and the next save includes it.
    g_prefDict->SetValue(key, Variant(library));
    return library;
}

void SaveRenamerMng() {
    if (!g_prefDict || g_fileKept) return;
    try {
        const FolderItem file = GetPrefFile();
        if (file.IsNull()) return;
        const QByteArray bytes = DictionaryServices::Dictionary_Description(g_prefDict);
        // Unchanged settings are not written again. Failures here are logged and never reach the
        // caller.
        if (bytes == g_dictString) return;
        QString error;
        if (!SettingsFile::WriteAll(file.AbsolutePath(), bytes, &error))
            ErrMng::LogError(QStringLiteral("RenamerMng"), file.Name() + QStringLiteral("を保存できません：") + error);
    } catch (...) {
        ErrMng::LogError(QStringLiteral("RenamerMng"), QStringLiteral("SaveRenamerMng"));
    }
}

// May be null, unlike the result of ScriptLibrary.
DictionaryPtr PrefDict() { return g_prefDict; }

void ReleaseRenamerMng() {
    g_prefDict.reset();
    g_dictString.clear();
    g_fileKept = false;
}

}  // namespace RenamerMng
