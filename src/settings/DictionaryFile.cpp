#include "settings/DictionaryFile.h"

#include "foundation/AtomicSave.h"
#include "foundation/ErrMng.h"
#include "framework/Exceptions.h"
#include "settings/DictionaryServices.h"
#include "settings/SettingsFile.h"

#include <unistd.h>

namespace {
const QByteArray DictionaryFormatLine = QByteArrayLiteral("!Format=[Dic]");
}  // namespace

DictionaryFile::DictionaryFile(const FolderItem& file) : SaveFile(file), Dic(NewDictionary()) { Load(); }

bool DictionaryFile::Load() {
    Dic = NewDictionary();
    m_fileKept = false;
    if (SaveFile.IsNull()) return true;
    // Temporary files of saves of this file that were killed before their rename.
    AtomicSave::RemoveLeftoversOnce(SaveFile.NativePathBytes());
    // A folder, a special file or a link to nothing: nothing to read, nothing to keep. A link to
    // a file is read through, as Save writes through it.
    if (!SettingsFile::IsRegularFile(SaveFile.AbsolutePath())) return true;
    const auto bytes = SettingsFile::ReadAll(SaveFile.AbsolutePath(), MaxFileBytes);
    if (!bytes) return KeepDamagedFile(QStringLiteral("読み込めません"));

    // The format line ends at the first LF or CR (CR LF counts as one line end). An archive
    // never begins with either byte below 160 MB, so no archive byte is taken for the line end.
    qsizetype end = 0;
    while (end < bytes->size() && (*bytes)[end] != '\n' && (*bytes)[end] != '\r') ++end;
    if (bytes->left(end).compare(DictionaryFormatLine, Qt::CaseInsensitive) != 0)
        return KeepDamagedFile(QStringLiteral("形式の行がありません"));
    qsizetype start = end;
    if (start < bytes->size() && (*bytes)[start] == '\r') ++start;
    if (start < bytes->size() && (*bytes)[start] == '\n') ++start;

    DictionaryPtr read;
    try {
        read = DictionaryServices::Dictionary_InitDictWithArchive(bytes->mid(start));
    } catch (const RuntimeException& e) {
        return KeepDamagedFile(e.Message());
    }
    if (!read) return KeepDamagedFile(QStringLiteral("辞書がありません"));
    Dic = read;
    return false;
}

bool DictionaryFile::KeepDamagedFile(const QString& reason) {
    ErrMng::LogError(QStringLiteral("DictionaryFile"), SaveFile.Name() + QStringLiteral("を読み込めません：") + reason);
    const QString aside = SettingsFile::KeepDamagedFile(
        SaveFile.AbsolutePath(),
        QStringLiteral("ファイル「%1」を読み込めませんでした。壊れたファイルは「%2」として保存し、空の内容で続けます。"),
        QStringLiteral("ファイル「%1」を読み込めませんでした。ファイルはそのまま残し、空の内容で続けます。"
                       "このファイルへの変更は保存されません。"));
    m_fileKept = aside.isEmpty();
    return true;
}

bool DictionaryFile::Save() {
    m_saveError = 0;
    m_saveErrorText.clear();
    if (SaveFile.IsNull()) return true;
    if (m_fileKept) {
        ErrMng::LogError(QStringLiteral("DictionaryFile"),
                         SaveFile.Name() + QStringLiteral("は読み込めなかったファイルのため上書きしません"));
        return true;
    }
    if (!SettingsFile::WriteAll(SaveFile.AbsolutePath(), DictionaryFormatLine + '\n' + DictionaryServices::Dictionary_Description(Dic),
                                &m_saveErrorText, &m_saveError)) {
        ErrMng::LogError(QStringLiteral("DictionaryFile"), SaveFile.Name() + QStringLiteral("を保存できません：") + m_saveErrorText);
        return true;
    }
    // A file made by a save (a pickup file) leaves the temporary files of its killed saves here.
    AtomicSave::RemoveLeftoversOnce(SaveFile.NativePathBytes());
    return false;
}

Variant DictionaryFile::Get(const Variant& key) {
    if (!Dic) return Variant();
    return Dic->Value(key);
}

void DictionaryFile::Set(const Variant& key, const Variant& value) {
    if (!Dic) throw NilObjectException(QStringLiteral("DictionaryFile has no dictionary"));
    Dic->SetValue(key, value);
}

DictionaryPtr DictionaryFile::GetDictionary() { return Dic; }

void DictionaryFile::Delete() {
    if (!SaveFile.IsNull()) ::unlink(SaveFile.NativePathBytes().constData());
}

FolderItem DictionaryFile::File() { return SaveFile; }
