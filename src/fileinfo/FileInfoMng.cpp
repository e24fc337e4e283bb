/*
 * Builds two texts about a file: general information from a user template, and a description of
 * its format. A template is compiled by CodeMaker, and its output becomes InfoMaker, which then
 * answers for each file until it is replaced or released. InitFileInfoMng must run first, or a
 * template must be set directly, since without InfoMaker the general text is empty. The format
 * text needs none of this state: it looks the file's type up in kFormats and, where the row names
 * a reader, appends what that reader finds.
 */
#include "fileinfo/FileInfoMng.h"

#include <memory>

#include "fileinfo/ExifReader.h"
#include "fileinfo/FileInfoValues.h"
#include "fileinfo/ShiftJis.h"
#include "fileinfo/TIFFReader.h"
#include "fileinfo/TavraScriptFInfo.h"
#include "fileinfo/TavraScriptFInfoCodeReader.h"
#include "foundation/ErrMng.h"
#include "foundation/ModMessage.h"
#include "framework/FolderItem.h"
#include "model/BasicFileInfo.h"
#include "settings/AppPref.h"

namespace FileInfoMng {
namespace {

const QString kScriptKey = QStringLiteral("FileInfoMng:DefaultScript");

std::unique_ptr<TavraScriptFInfoCodeReader> CodeMaker;
std::unique_ptr<TavraScriptFInfo> InfoMaker;
// The last template whose fault was shown to the user, so that one fault is told once.
QString ReportedSource;

enum class ReaderKind { None, Exif, Tiff, Riff };
struct FormatRow {
    const char* type;
    ReaderKind reader;
    const char* description;
};

const char kBmpText[] = "Windows環境の標準画像形式です。QuickTimeでサポートされている為ほとんどのMac用ソフトでも取り扱えます。圧縮による劣化はありません。";

// Types are four characters long, so shorter ones carry a trailing space, as in "BMP " and "PDF ";
// without it the comparison would fail. The first matching row wins.
const FormatRow kFormats[] = {
    {"JPEG", ReaderKind::Exif,
     "インターネット環境でGIFと並んで多用される事実上の標準形式です。QuickTimeでサポートされている為ほとんどのMac用ソフトで取り扱えます。写真等の色数が多い画像を効率良く圧縮する事ができますが、編集と保存を繰り返すと画質が劣化するので注意が必要です。大切な画像にはTIFFの使用を検討して下さい。"},
    {"TIFF", ReaderKind::Tiff,
     "MacOSXが標準形式として利用する画像ファイル形式です。QuickTimeでサポートされている為ほとんどのMac用ソフトで取り扱えます。様々な情報を付加する事ができますが、ファイルサイズが大きくなりがちなので注意する必要があります。メール等で利用する場合にはJPEGの使用を検討して下さい。一般的には画質の劣化しない可逆圧縮ですがソフトによってはLZW方式の圧縮を使用する為画質が劣化します。"},
    {"RIFF", ReaderKind::Riff, "Corel社のグラフィックスソフトPainter専用のファイル形式です。このファイルを開くにはPainterが必要です。"},
    {"GIFf", ReaderKind::None,
     "256色以下限定の画像形式でインターネット環境で多用されます。QuickTimeでは読み込みのみサポートされます（特許問題に絡み多くのソフトで保存はできません）。色数の多い画像は保存時に減色されるので画質が劣化します。このような場合にはJPEGまたはPNGを使うのが一般的です。"},
    {"BMP ", ReaderKind::None, kBmpText},
    {"BMPf", ReaderKind::None, kBmpText},
    {"PICT", ReaderKind::None,
     "MacOS9までMacの標準だった画像形式で現在でもカーボンアプリケーションを中心に利用されます。圧縮方式にJPEGが利用されると画質が劣化することがあります。Windowsで利用するにはQuickTimeがインストールされている必要があります。"},
    {"8BPS", ReaderKind::None,
     "Adobe Photoshopの画像形式です。基本的な部分はQuickTimeでサポートされている為ほとんどのMac用ソフトで取り扱えます。開いた画像が白紙で内容が表示されない場合、Photoshopの環境設定で「合成画像を含める」オプションをONにします。"},
    {"PNGf", ReaderKind::None,
     "GIF形式の後継として策定された画像形式でQuickTimeでサポートされている為ほとんどのMac用ソフトで取り扱えます。但し一部のインターネット環境では利用できない事もあるので注意を要します。GIFと異なりフルカラー画像に利用でき、半透明をサポートします。"},
    {"PDF ", ReaderKind::None,
     "MacOSX標準の文書形式で画像や文字を複雑に組み合わせて保存することができます。一部のソフトでは文書の1頁目しか表示できないので、その場合には標準の「プレビュー」を使用します。MacOSX以外の環境ではAdobe社のAcrobatReaderがインストールされていないと表示できないことがあります。"},
};

}  // namespace

QString DefaultTemplate() {
    return QStringLiteral("「種類：」[ファイルの種類][改行]") +
           QStringLiteral("「ファイルサイズ：」[サイズ]「(」[サイズ]を詳しく.「)」[改行]") +
           QStringLiteral("「画像サイズ：」[画像サイズ][改行]") + QStringLiteral("「作成日：」[作成日][改行]") +
           QStringLiteral("「修正日：」[修正日][改行]");
}

void InitFileInfoMng() {
    QString source = AppPref::AppPref_GetPref(kScriptKey);
    // An empty preference counts as not set. Storing the default gives the user a text to edit and
    // makes later starts read it back.
    if (source.isEmpty()) {
        source = DefaultTemplate();
        AppPref::AppPref_SetPref(kScriptKey, source);
    }
    FInfoMng_SetDefaultInfoScr(source);
}

// InfoMaker is replaced only by a compiled form or by a source that compiled, so a faulty edit
// leaves the working template in use. CodeMaker, in contrast, is replaced by each source tried,
// faulty or not.
void FInfoMng_SetDefaultInfoScr(const QString& source) {
    if (source.isEmpty()) return;
    // The prefix alone decides, in any letter case, that the text is already compiled; it then
    // bypasses CodeMaker and its error check.
    if (source.left(8).compare(QLatin1String("TSCR0100"), Qt::CaseInsensitive) == 0) {
        // A compiled form is kept in the preferences as text; its literals are Shift-JIS bytes.
        InfoMaker = std::make_unique<TavraScriptFInfo>(ShiftJis::FromUnicode(source));
        return;
    }
    CodeMaker = std::make_unique<TavraScriptFInfoCodeReader>(source);
    const QString error = CodeMaker->GetErrorString();
    if (!error.isEmpty()) {
        const int position = CodeMaker->GetErrorPosition();
        // Positions count from 0 and are shown from 1, so 4 is reported as character 5. A negative
        // position means that no place is known, and the note is left out.
        const QString where = position >= 0 ? QStringLiteral("（%1文字目）").arg(position + 1) : QString();
        ErrMng::LogError(QStringLiteral("FInfoMng"), QStringLiteral("標準情報のスクリプト解釈に失敗しました：") + error + where);
        // Only the last reported source is remembered: the same fault twice in a row shows one
        // box, but a different faulty source in between makes the first one show again. The log
        // entry above is written every time.
        if (source != ReportedSource) {
            ReportedSource = source;
            ModMessage::Msg_ShowMessage(QStringLiteral("ファイル情報のテンプレートに誤りがあります。"),
                                        error + where + QChar(13) + QStringLiteral("誤りが直されるまで標準のテンプレートで表示します。"),
                                        QStringLiteral("OK"), QString(), 2);
        }
        // Meanwhile the built-in template's information, not an empty one for every file.
        if (!InfoMaker)
            InfoMaker = std::make_unique<TavraScriptFInfo>(TavraScriptFInfoCodeReader(DefaultTemplate()).GetInterpretedSourceAsText());
        return;
    }
    InfoMaker = std::make_unique<TavraScriptFInfo>(CodeMaker->GetInterpretedSourceAsText());
}

QString FInfoMng_GetDefaultInfo(const FolderItem& file) {
    if (!InfoMaker) return QString();
    return InfoMaker->GetFInfoOf(file);
}

// The type comes from FileInfoValues::FileType, so a file without a stored type can still match a
// row through its extension. A type with no row keeps the fallback sentence and gets no reader.
QString FInfoMng_GetFormatInfoOfF(const FolderItem& file) {
    if (BasicFileInfo::CheckBasicalFileErr(file)) return QString();
    const QString type = FileInfoValues::FileType(file);
    QString description = QStringLiteral("追加の情報はありません");
    ReaderKind reader = ReaderKind::None;
    for (const FormatRow& row : kFormats) {
        if (type.compare(QLatin1String(row.type), Qt::CaseInsensitive) == 0) {
            description = QString::fromUtf8(row.description);
            reader = row.reader;
            break;
        }
    }
    const QString twoBreaks = QStringLiteral("\r\r");
    switch (reader) {
    // Make opens, reads and closes the file before it returns; the temporary reader lives until
    // its text has been appended.
    case ReaderKind::Exif: description += twoBreaks + FileFormatInfoReader::Make<ExifReader>(file)->GetFormatedInfoAsString(); break;
    case ReaderKind::Tiff: description += twoBreaks + FileFormatInfoReader::Make<TIFFReader>(file)->GetFormatedInfoAsString(); break;
    case ReaderKind::Riff: description += twoBreaks + FileFormatInfoReader::Make<RIFFReader>(file)->GetFormatedInfoAsString(); break;
    case ReaderKind::None: break;
    }
    return QStringLiteral("フォーマット：") + type + twoBreaks + description;
}

// Clearing ReportedSource as well means that a faulty template is reported to the user again after
// the next start of the module.
void ReleaseFileInfoMng() {
    CodeMaker.reset();
    InfoMaker.reset();
    ReportedSource.clear();
}

}  // namespace FileInfoMng
