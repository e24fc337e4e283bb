/*
 * Holds the state of one visited page and carries it to and from a signed dictionary. Archive
 * writes the fields and the folder; InitWithArchive checks the folder first, then fills the fields
 * and builds a new folder for the view, which also becomes the source of the icon. The icon and
 * the blank thumbnail are made only when asked for. A single class-wide icon size feeds new pages
 * and is changed by ToDefault, SetDefaultIconSize and SetDefaults.
 */
#include "viewers/ViewerStatus.h"

#include <utility>

#include "commands/HistorySearchService.h"
#include "foundation/ErrMng.h"
#include "framework/Exceptions.h"
#include "framework/Graphics.h"
#include "model/TavraFolder.h"
#include "model/TavraFolderMng.h"
#include "settings/DictionaryServices.h"
#include "tasks/PicUtil.h"

namespace {
int32_t g_viewerStatusDefaultIconSize = 100;

const QString& viewerStatusSender() {
    static const QString sender = QStringLiteral("ViewerStatus");
    return sender;
}
const QString& viewerStatusDefaultsSig() {
    static const QString sig = QStringLiteral("ViewerStatus:Defaults");
    return sig;
}
}  // namespace

ViewerStatus::ViewerStatus() : IconSize(g_viewerStatusDefaultIconSize) {}

int32_t ViewerStatus::DefaultIconSize() { return g_viewerStatusDefaultIconSize; }
void ViewerStatus::SetDefaultIconSize(int32_t size) { g_viewerStatusDefaultIconSize = size; }

// The limits themselves pass untouched and unlogged; 10 becomes 24 and 600 becomes 512, each with
// a log line under the sender.
int32_t ViewerStatus::ClampIconSize(int32_t size, const QString& sender) {
    if (size >= kMinIconSize && size <= kMaxIconSize) return size;
    const int32_t held = size < kMinIconSize ? kMinIconSize : kMaxIconSize;
    ErrMng::LogError(sender, QStringLiteral("アイコンの大きさ%1を%2にしました").arg(size).arg(held));
    return held;
}

// A null folder gives the blank picture, and when the transparent copy cannot be made the opaque
// icon is returned instead.
PicturePtr ViewerStatus::FolderIcon(const TavraFolderPtr& folder, bool whiteTransparent) {
    PicturePtr icon = Picture::New(16, 16, 32);
    if (!icon || !folder) return icon;
    folder->PlotIcon(icon->Graphics(), 0, 0, 16);
    if (!whiteTransparent) return icon;
    PicturePtr clear = icon->WithWhiteTransparent();
    return clear ? clear : icon;
}

PicturePtr ViewerStatus::Icon() {
    // The exchange clears _IconFolder before the drawing, so the folder is drawn once and this
    // reference to it is dropped afterwards; later calls return the stored picture.
    if (_IconFolder) _Icon = FolderIcon(std::exchange(_IconFolder, nullptr), _IconWhiteTransparent);
    return _Icon;
}

void ViewerStatus::SetIconOf(const TavraFolderPtr& folder, bool whiteTransparent) {
    // The old icon goes at once, so a null folder leaves the page without an icon rather than with
    // the previous folder's.
    _Icon.reset();
    _IconFolder = folder;
    _IconWhiteTransparent = whiteTransparent;
}

QByteArray ViewerStatus::Archive() {
    DictionaryPtr dict = DictionaryServices::CreateSignedDict(*this);
    dict->SetValue(QStringLiteral("FirstIndex"), FirstIndex);
    dict->SetValue(QStringLiteral("IconSize"), IconSize);
    dict->SetValue(QStringLiteral("ImgSizePercent"), ImgSizePercent);
    dict->SetValue(QStringLiteral("SingleView"), SingleView);
    // A page without a folder is archived without the "Folder" key, which InitWithArchive accepts
    // as a valid page and not as a failure.
    if (Folder) {
        dict->SetValue(QStringLiteral("Folder"), Variant(Folder));
        // A search folder is archived as a plain folder on its location; its keyword goes beside
        // it, so the page comes back searching rather than as that location.
        if (const std::optional<QString> keyword = HistorySearchService::Current()->SearchKeyword(Folder))
            dict->SetValue(QStringLiteral("SearchKeyword"), *keyword);
    }
    return DictionaryServices::Dictionary_Description(dict);
}

void ViewerStatus::InitWithArchive(const QByteArray& archive) {
    try {
        DictionaryPtr dict = DictionaryServices::InitSignedDictWithArchive(*this, archive);
        // The archived folder is made again while the text is parsed; one whose folder has gone
        // since would give a page on nothing, so the whole reading fails before anything changes.
        TavraFolderPtr archived;
        const bool hasFolder = dict && dict->HasKey(QStringLiteral("Folder"));
        if (hasFolder) {
            archived = dict->Value(QStringLiteral("Folder")).ObjectAs<TavraFolder>();
            if (!archived) throw IllegalCastException(QStringLiteral("Folderがフォルダではありません"));
            if (!archived->Exists()) throw NilObjectException(QStringLiteral("フォルダが見つかりません"));
        }
        // A missing FirstIndex falls back to 0, while the other keys fall back to the value the
        // page already has.
        FirstIndex = DictionaryServices::GetValue(dict, QStringLiteral("FirstIndex"), 0).Int32Value();
        IconSize = ClampIconSize(
            DictionaryServices::GetValue(dict, QStringLiteral("IconSize"), IconSize).Int32Value(),
            viewerStatusSender());
        ImgSizePercent =
            DictionaryServices::GetValue(dict, QStringLiteral("ImgSizePercent"), ImgSizePercent).DoubleValue();
        SingleView = DictionaryServices::GetValue(dict, QStringLiteral("SingleView"), SingleView).BooleanValue();
        if (!dict) throw NilObjectException(QStringLiteral("辞書のアーカイブではありません"));
        // The fields read above stay changed here, but the page's folder and icon are left as they
        // were.
        if (!hasFolder) return;
        // With this set first, an exception while the search or main-view folder is being made
        // leaves the page on the archived folder.
        Folder = archived;
        TavraFolderPtr search;
        // The empty Variant given for a missing key is not a string, so an ordinary folder's page
        // skips the search and takes the main-view folder below.
        if (const Variant keyword = DictionaryServices::GetValue(dict, QStringLiteral("SearchKeyword"), Variant());
            keyword.VarType() == Variant::TypeString)
            search = HistorySearchService::Current()->NewSearchFolder(keyword.StringValue());
        Folder = search ? search : TavraFolderMng::NewTavraFolderForMainView(archived->TrueFolderItem());
        // FirstIndex counts from 0 and the selection call gets one more: a single-picture page
        // with FirstIndex 4 selects 5. It must follow the assignment of the final Folder, since a
        // selection made on the archived one would be lost with it.
        if (SingleView) Folder->SetSelect(FirstIndex + 1, true);
        SetIconOf(Folder, true);
    } catch (...) {
        ErrMng::LogError(viewerStatusSender(), QStringLiteral("アーカイブの展開に失敗しました"));
    }
}

QString ViewerStatus::DebugString() {
    QString folder = QStringLiteral("Nil");
    if (Folder) folder = QStringLiteral("[TavraFolder ") + Folder->DisplayName() + QStringLiteral("]");
    return QStringLiteral("[ViewerStatus Folder:") + folder + QStringLiteral("]");
}

void ViewerStatus::InitAppearance(const ViewerStatus* source) {
    if (source) IconSize = source->IconSize;
}

// Pages that already exist keep their own size, because the class-wide value is copied only when a
// page is constructed.
void ViewerStatus::ToDefault() { g_viewerStatusDefaultIconSize = IconSize; }

void ViewerStatus::SetThumbnail(const PicturePtr& picture) {
    _Thumbnail = picture ? PicUtil::PicUtil_ResizePictureWithLongSide(picture, 256) : nullptr;
}

PicturePtr ViewerStatus::GetThumbnail() {
    // The blank is stored, so repeated calls give the same picture until SetThumbnail replaces it.
    if (!_Thumbnail) _Thumbnail = Picture::New(256, 256, 32);
    return _Thumbnail;
}

DictionaryPtr ViewerStatus::GetDefaults() {
    DictionaryPtr dict = DictionaryServices::CreateSignedDict(viewerStatusDefaultsSig());
    dict->SetValue(QStringLiteral("DefaultIconSize"), g_viewerStatusDefaultIconSize);
    return dict;
}

void ViewerStatus::SetDefaults(const DictionaryPtr& defaults) {
    // The signature is checked before any key is read, so a dictionary of another kind cannot
    // change the default size.
    if (!defaults || !DictionaryServices::CheckSignedDict(defaults, viewerStatusDefaultsSig())) return;
    if (!defaults->HasKey(QStringLiteral("DefaultIconSize"))) return;
    g_viewerStatusDefaultIconSize =
        ClampIconSize(defaults->Value(QStringLiteral("DefaultIconSize")).Int32Value(), viewerStatusSender());
}
