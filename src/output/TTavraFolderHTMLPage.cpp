/*
 * Builds a web gallery of a folder's pictures in a new site folder. RunTask runs five steps in a
 * fixed order, each using what the earlier ones set up and ending the chain when it returns false:
 * copy the template, gather the pictures, fill in the page title, fill in the script's picture
 * list, and make the JPEGs on several workers. A picture's index in TargetTvFL ties the parts
 * together, as it names both its files and the paths in the script. Single pictures that fail do
 * not stop the run; they are counted and reported at the end.
 */
#include "output/TTavraFolderHTMLPage.h"

#include <QChar>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <vector>

#include "foundation/AtomicSave.h"
#include "foundation/ErrMng.h"
#include "foundation/MainThread.h"
#include "framework/Hook.h"
#include "framework/ParallelJobs.h"
#include "imaging/Imaging.h"
#include "model/BasicFileInfo.h"
#include "model/FileAction.h"
#include "model/TavraFile.h"
#include "model/TavraFolder.h"
#include "model/TvFList.h"
#include "output/OutputDecodeGate.h"
#include "picedit/TOpenImage.h"
#include "platform/ColorProfile.h"
#include "platform/GraphicsExporter.h"
#include "settings/SpFolders.h"
#include "viewers/PicBatchReport.h"
#include "viewers/TavraViewersMng.h"

namespace {
const char* const kGallerySender = "TTavraFolderHTMLPage";
// The template's text files are small; anything larger is no template of ours.
constexpr int64_t kGalleryMaxTextBytes = 4 * 1024 * 1024;
// The placeholder that keeps an empty template folder in the repository; never copied.
const char* const kGalleryPlaceholder = ".keep";

// Guards GalleryTemplateOverride, which SetTemplateFolder may change while a task on another
// thread reads it.
std::mutex& GalleryHookMutex() {
    static std::mutex m;
    return m;
}
FolderItem& GalleryTemplateOverride() {
    static FolderItem folder;
    return folder;
}
Hook<TTavraFolderHTMLPage::PictureHook>& GalleryPictureHook() {
    static Hook<TTavraFolderHTMLPage::PictureHook> hook;
    return hook;
}

QString GallerySender() { return QString::fromLatin1(kGallerySender); }

FolderItem GalleryTemplate() {
    {
        std::lock_guard<std::mutex> lock(GalleryHookMutex());
        // The folder is copied out while the lock is still held. A null override means that none
        // is set, and the library's HTML folder is used.
        if (!GalleryTemplateOverride().IsNull()) return GalleryTemplateOverride();
    }
    return SpFolders::LibraryItem(QStringLiteral("HTML"));
}

// Copies the template tree: files and folders, never a link, never the placeholder; an existing
// file in the site is never replaced. False at the first failure.
bool GalleryCopyTree(const QString& from, const QString& to) {
    const QFileInfoList entries =
        QDir(from).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : entries) {
        if (entry.isSymLink() || entry.fileName() == QLatin1String(kGalleryPlaceholder)) continue;
        const QString target = to + QLatin1Char('/') + entry.fileName();
        if (entry.isDir()) {
            // A folder that already exists is accepted and filled further; a failed mkdir counts
            // only if no folder is there afterwards.
            if (::mkdir(QFile::encodeName(target).constData(), 0755) != 0 && !QFileInfo(target).isDir()) return false;
            if (!GalleryCopyTree(entry.absoluteFilePath(), target)) return false;
        } else if (entry.isFile()) {
            // QFile::copy does not overwrite: it fails when the target exists, which ends the
            // whole copy.
            if (!QFile::copy(entry.absoluteFilePath(), target)) return false;
            // The copy takes over the source's permissions. Without the owner's write bit, files
            // from a read-only template could not be filled in by CreateIndex and CreateDB.
            QFile::setPermissions(target, QFile::permissions(target) | QFileDevice::WriteOwner);
        }
    }
    return true;
}

// The text of a template file; false when it cannot be read.
bool GalleryReadText(const FolderItem& file, QString& text) {
    if (file.IsNull() || !file.Exists() || file.Directory()) return false;
    const int64_t length = file.Length();
    if (length < 0 || length > kGalleryMaxTextBytes) return false;
    text = FileAction::ReadTextFile(file, std::nullopt, kGalleryMaxTextBytes);
    // An empty text is a valid result only for an empty file; from a file with content it means
    // that reading failed.
    return length == 0 || !text.isEmpty();
}

// Only the first marker is replaced, and the inserted text is not searched again, so a folder or
// picture name that contains a marker stays as it is. A text without the marker comes back
// unchanged.
QString GalleryReplaceFirst(const QString& text, const QString& marker, const QString& replacement) {
    const qsizetype at = text.indexOf(marker);
    if (at < 0) return text;
    QString result = text;
    result.replace(at, marker.size(), replacement);
    return result;
}
}  // namespace

TTavraFolderHTMLPage::TTavraFolderHTMLPage()
    : m_report(std::make_shared<PicBatchReport>(QStringLiteral("Webページに入れられなかった画像があります"))) {
    SetTaskName(QStringLiteral("Webページを作成"));
    SetTaskInfo(QStringLiteral("待機中..."));
}

TTavraFolderHTMLPage::TTavraFolderHTMLPage(const FolderItem& site, const std::shared_ptr<TavraFolder>& folder)
    : TTavraFolderHTMLPage() {
    // The site must not exist yet. Otherwise Site and TargetTvF stay unset, and CopyFile ends the
    // run before it touches the disk.
    if (!site.IsNull() && !site.Exists() && folder) {
        Site = site;
        TargetTvF = folder;
    }
}

TTavraFolderHTMLPage::~TTavraFolderHTMLPage() = default;

// Handing back the previous folder lets a caller restore it later; setting a null folder returns
// to the library's template.
FolderItem TTavraFolderHTMLPage::SetTemplateFolder(const FolderItem& folder) {
    std::lock_guard<std::mutex> lock(GalleryHookMutex());
    FolderItem previous = GalleryTemplateOverride();
    GalleryTemplateOverride() = folder;
    return previous;
}

TTavraFolderHTMLPage::PictureHook TTavraFolderHTMLPage::SetPictureHook(PictureHook hook) {
    return GalleryPictureHook().Set(std::move(hook));
}

QString TTavraFolderHTMLPage::HtmlEscaped(const QString& text) {
    QString out;
    out.reserve(text.size() + 16);
    // One pass over the source characters, so the ampersands it inserts are not escaped again:
    // "a<b" becomes "a&lt;b" and not "a&amp;lt;b". Both kinds of quotes are covered, so the result
    // also fits inside an attribute value.
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '"': out += QLatin1String("&quot;"); break;
        case '\'': out += QLatin1String("&#39;"); break;
        default: out += c;
        }
    }
    return out;
}

// Makes a text fit between the quotes of a script string, again in one pass so that added
// backslashes are not doubled: "it's" becomes "it\'s". Line breaks and the separators U+2028 and
// U+2029 are escaped because a raw one can end the literal early.
QString TTavraFolderHTMLPage::JsStringEscaped(const QString& text) {
    QString out;
    out.reserve(text.size() + 16);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        switch (c) {
        case '\\': out += QLatin1String("\\\\"); break;
        case '\'': out += QLatin1String("\\'"); break;
        case '"': out += QLatin1String("\\\""); break;
        case '\r': out += QLatin1String("\\r"); break;
        case '\n': out += QLatin1String("\\n"); break;
        case 0x2028: out += QLatin1String("\\u2028"); break;
        case 0x2029: out += QLatin1String("\\u2029"); break;
        case '/':
            // "</script>" inside a string would end a script element that held it.
            out += (i > 0 && text.at(i - 1) == QLatin1Char('<')) ? QStringLiteral("\\/") : QStringLiteral("/");
            break;
        default:
            if (c < 0x20 || c == 0x7f)
                out += QStringLiteral("\\u%1").arg(int(c), 4, 16, QLatin1Char('0'));
            else
                out += QChar(c);
        }
    }
    return out;
}

// Gives one script line per name, numbered from 0. For the name "a" at index 0 it is
// List.Add('a','gallery/thumb/0.jpg','gallery/img/0.jpg',''); and MakePicture writes its files
// under the same numbers, so the order of names must be that of TargetTvFL. No names give an empty
// text.
QString TTavraFolderHTMLPage::PictureList(const QStringList& names) {
    QStringList lines;
    lines.reserve(names.size());
    for (qsizetype n = 0; n < names.size(); ++n) {
        const QString number = QString::number(n);
        // The name is joined with + and not filled in through arg, so a "%1" in a file name stays
        // plain text.
        lines << QStringLiteral("List.Add('") + JsStringEscaped(names.at(n)) + QStringLiteral("','gallery/thumb/") +
                     number + QStringLiteral(".jpg','gallery/img/") + number + QStringLiteral(".jpg','');");
    }
    return lines.join(QChar(13));
}

namespace {

// The page is white: a transparent picture lies on it in its JPEG as the page shows it (the
// exporter would lay it on the picture view's grey).
PicturePtr GalleryOnWhite(const PicturePtr& picture) {
    // A picture without a mask has nothing to lay on white and is passed on without a copy.
    if (!picture->HasMask()) return picture;
    QImage page(picture->Width(), picture->Height(), QImage::Format_ARGB32);
    page.fill(Qt::white);
    // The painter is a temporary that ends with this statement, so painting is finished before the
    // image is moved away below.
    QPainter(&page).drawImage(0, 0, picture->ToQImageWithAlpha());
    const PicturePtr flat = Picture::FromQImage(std::move(page));
    return flat ? flat : picture;
}

}  // namespace

QImage TTavraFolderHTMLPage::Thumbnail(const QImage& picture) {
    QImage thumb(100, 100, QImage::Format_ARGB32);
    thumb.fill(Qt::white);
    // Besides giving a blank square for no picture, this keeps a zero size out of the division
    // below.
    if (picture.isNull()) return thumb;
    const double w = picture.width(), h = picture.height();
    // The longer side becomes 100 and the picture is centred. 400 × 300 gives k = 0.25, a size of
    // 100 × 75, left 0 and top 12 (12.5 truncated). Pictures smaller than the square are enlarged.
    const double k = 100.0 / std::max(w, h);
    const int left = int((100.0 - k * w) / 2.0), top = int((100.0 - k * h) / 2.0);
    // A very narrow picture would otherwise vanish: 1000 × 2 gives k = 0.1 and a height of 0.2,
    // truncated to 0 and raised to 1.
    const int width = std::max(1, int(k * w)), height = std::max(1, int(k * h));
    const QImage scaled = picture.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QPainter painter(&thumb);
    painter.drawImage(left, top, scaled);
    return thumb;
}

Variant TTavraFolderHTMLPage::RunTask(const Variant&) {
    // The order matters: CopyFile sets the paths FIndex, FDB, DirImg and DirThumb, and CreateList
    // fills the list that CreateDB and CreateImg number. The && stops at the first step that
    // fails.
    const bool done = CopyFile() && CreateList() && CreateIndex() && CreateDB() && CreateImg();
    if (!done) {
        m_report->Deliver();
        const bool canceled = IsCanceled_.load() || IsCanceled();
        // A step that fails without a cancel request gives ErrCannotOpen, whichever step it was.
        SetErrorCode(canceled ? ErrCanceledByRequest : ErrCannotOpen);
        SetHasError(true);
        return Variant();
    }
    m_report->Deliver();
    QStringList counts;
    if (m_unreadable.load() > 0) counts << QStringLiteral("%1個の画像を読み込めませんでした").arg(m_unreadable.load());
    if (m_unwritten.load() > 0) counts << QStringLiteral("%1個の画像を書き込めませんでした").arg(m_unwritten.load());
    if (!counts.isEmpty()) SetTaskInfo(counts.join(QStringLiteral("、")));
    // Unwritten pictures make the run an error, and the site is then not opened. Unreadable ones
    // alone are only named in the state text, since the page has a substitute picture for them.
    if (m_unwritten.load() > 0) {
        SetErrorCode(ErrDestinationNotWritable);
        SetHasError(true);
        SetProgress(100);
        return Variant();
    }
    // The finished site opens in a folder window, on the main thread.
    const FolderItem site = FIndex.Parent();
    // The lambda holds its own copy of the folder because it may run after this task has gone.
    MainThread::Post([site] { TavraViewersMng::OpenFolderItem(site); });
    SetProgress(100);
    return Variant();
}

bool TTavraFolderHTMLPage::CopyFile() {
    // A location refused when the task was made, or taken since, is never touched.
    if (!IsSet() || Site.Exists()) {
        ErrMng::LogError(GallerySender(), QStringLiteral("保存場所を使えません: ") + Site.NativePath());
        return false;
    }
    const FolderItem source = GalleryTemplate();
    if (source.IsNull() || !source.Directory() || !source.Child(QStringLiteral("gallery")).Directory()) {
        ErrMng::LogError(GallerySender(), QStringLiteral("テンプレートがありません: ") + source.NativePath());
        return false;
    }
    SetTaskInfo(QStringLiteral("ファイルをコピー中..."));
    // mkdir also fails on an existing path, so a folder that appears after the check above is
    // still not taken over.
    if (::mkdir(Site.NativePathBytes().constData(), 0755) != 0 || !Site.Directory()) {
        ErrMng::LogError(GallerySender(), QStringLiteral("フォルダを作成できません: ") + Site.NativePath());
        return false;
    }
    // A failed copy is only logged here. The later steps decide whether enough arrived:
    // CreateIndex needs index.html, CreateDB needs imgdb.js and CreateImg needs both picture
    // folders.
    if (!GalleryCopyTree(source.NativePath(), Site.NativePath()))
        ErrMng::LogError(GallerySender(), QStringLiteral("テンプレートのコピーに失敗しました: ") + Site.NativePath());
    FIndex = Site.Child(QStringLiteral("index.html"));
    const FolderItem gallery = Site.Child(QStringLiteral("gallery"));
    // Without a gallery folder, FDB and the two picture folders are not set here, which CreateDB
    // and CreateImg check for.
    if (gallery.Directory()) {
        FDB = gallery.Child(QStringLiteral("imgdb.js"));
        DirImg = gallery.Child(QStringLiteral("img"));
        DirThumb = gallery.Child(QStringLiteral("thumb"));
        // The picture folders hold nothing but a placeholder in the template; made here when a
        // copy of it lacks them.
        for (const FolderItem& dir : {DirImg, DirThumb})
            if (!dir.Directory()) ::mkdir(dir.NativePathBytes().constData(), 0755);
    }
    // The steps add 5, 5 and 15, the pictures up to 70, which from 0 makes 95; RunTask sets the
    // final 100.
    AddProgress(5);
    return true;
}

bool TTavraFolderHTMLPage::CreateList() {
    SetTaskInfo(QStringLiteral("画像ファイルを抽出"));
    TargetTvFL = std::make_unique<TvFList>();
    const int32_t count = TargetTvF->Count();
    // GetContentsAtNum counts from 1, while the list filled here is read from index 0.
    for (int32_t i = 1; i <= count; ++i) {
        const TavraFilePtr item = TargetTvF->GetContentsAtNum(i);
        // Entries that are missing, folders or not pictures are left out before numbering, so the
        // numbers run without gaps.
        if (!item || !item->Exists()) continue;
        const FolderItem file = item->GetFolderItem();
        if (file.Directory() || !BasicFileInfo::FInfo_IsImageFile(file)) continue;
        TargetTvFL->AddFile(item);
    }
    return true;
}

bool TTavraFolderHTMLPage::CreateIndex() {
    SetTaskInfo(QStringLiteral("index.htmlを生成"));
    QString text;
    if (!GalleryReadText(FIndex, text)) {
        ErrMng::LogError(GallerySender(), QStringLiteral("index.htmlを読めません: ") + FIndex.NativePath());
        return false;
    }
    // The folder's name is plain text going into HTML, so it is escaped before it replaces the
    // marker.
    text = GalleryReplaceFirst(text, QStringLiteral("<def:title>"), HtmlEscaped(TargetTvF->DisplayName()));
    if (!FileAction::CreateTextFile(FIndex, text, false)) return false;
    AddProgress(5);
    return true;
}

bool TTavraFolderHTMLPage::CreateDB() {
    SetTaskInfo(QStringLiteral("imgdb.jsを生成"));
    QStringList names;
    for (int32_t n = 0; n < TargetTvFL->Count(); ++n) {
        const TavraFilePtr item = TargetTvFL->GetFileAtIndex(n);
        // A null entry still adds an empty name: skipping it would shift the numbers of all later
        // pictures away from their files.
        names << (item ? item->DisplayName() : QString());
    }
    QString text;
    if (FDB.IsNull() || !GalleryReadText(FDB, text)) {
        ErrMng::LogError(GallerySender(), QStringLiteral("imgdb.jsを読めません: ") + FDB.NativePath());
        return false;
    }
    text = GalleryReplaceFirst(text, QStringLiteral("<def:imgdb>"), PictureList(names));
    if (!FileAction::CreateTextFile(FDB, text, false)) return false;
    AddProgress(15);
    return true;
}

bool TTavraFolderHTMLPage::CreateImg() {
    const int32_t start = Progress();
    SetTaskInfo(QStringLiteral("画像を作成中..."));
    if (DirImg.IsNull() || DirThumb.IsNull() || !DirImg.Directory() || !DirThumb.Directory()) return false;
    const int32_t count = TargetTvFL->Count();
    // A folder without pictures still gives a finished site, with an empty list.
    if (count == 0) return true;

    // What the workers share lives on the heap, made for this run (see ParallelJobs::RunShared).
    struct Shared {
        std::mutex doneMutex;
        std::vector<bool> done;
        int32_t prefix = 0;
        std::atomic<int32_t> next{0};
        std::atomic<bool> stopped{false};
    };
    const auto shared = std::make_shared<Shared>();
    shared->done.assign(size_t(count), false);
    auto work = [this, shared, count, start](int) {
        Shared& s = *shared;
        for (;;) {
            if (IsCanceled_.load()) {
                s.stopped = true;
                return;
            }
            const int32_t n = s.next.fetch_add(1);
            if (n >= count) return;
            // False also comes back when MakePicture stops for a cancel, and that must not count
            // as a picture that could not be written.
            if (!MakePicture(n) && !IsCanceled_.load()) ++m_unwritten;
            // Taken only after the picture is made, so the workers do not wait on each other's
            // work. It is needed even for different indexes, because vector<bool> packs its
            // elements into shared bytes.
            std::lock_guard<std::mutex> lock(s.doneMutex);
            s.done[size_t(n)] = true;
            // In list order, as one thread going through the list would report it.
            while (s.prefix < count && s.done[size_t(s.prefix)]) {
                ++s.prefix;
                // With a start of 25 and four pictures the values are 42, 60, 77 and 95, each
                // truncated.
                SetProgress(int32_t(start + double(s.prefix) / double(count) * 70.0));
            }
        }
    };
    const int workers = std::min<int>(std::max(1, QThread::idealThreadCount()), count);
    ParallelJobs::RunShared(workers, workers - 1, work);
    // `stopped` tells of a worker that met the cancel before a claim; the flag is read again for a
    // cancel that came while the last pictures were being made.
    return !shared->stopped.load() && !IsCanceled_.load();
}

// Makes the thumbnail and the large JPEG for one list entry. True means both files were written,
// even if they hold the substitute for an unreadable picture; that case counts in m_unreadable
// only. CreateImg counts a false in m_unwritten unless the run was cancelled.
bool TTavraFolderHTMLPage::MakePicture(int32_t index) {
    {
        if (const PictureHook hook = GalleryPictureHook().Get()) hook(*this, index);
    }
    // Checked after the hook, which may itself have cancelled the task.
    if (IsCanceled_.load()) return false;
    const TavraFilePtr item = TargetTvFL->GetFileAtIndex(index);
    if (!item) return false;
    // The file was there when CreateList ran but has gone since; it gets no substitute and counts
    // as unwritten.
    if (!item->Exists()) {
        m_report->AddFailure(item->DisplayName(), PicBatchReport::ReasonFor(ErrFileMissing));
        return false;
    }
    const FolderItem file = item->GetFolderItem();
    const QString number = QString::number(index) + QStringLiteral(".jpg");
    const FolderItem img = DirImg.Child(number), thumb = DirThumb.Child(number);

    const GraphicsExporterPtr exporter = GraphicsExporter::GetQTGraphicsExporter(QStringLiteral("JPEG"));
    if (!exporter) {
        m_report->AddFailure(file.DisplayName(), QStringLiteral("JPEGに変換できません"));
        return false;
    }
    QByteArray thumbBytes, imgBytes;
    {
        DecodeLimits limits;
        const Imaging::HeaderInfo header = Imaging::Header(file, limits);
        // A header that cannot be read or a size over the limits skips decoding altogether and
        // ends in the substitute below.
        const bool readable = header.status == Imaging::Status::Ok &&
                              limits.Allows(header.size.width(), header.size.height());
        PicturePtr picture;
        if (readable) {
            // The share is held through decoding, colour conversion and both encodings, as each of
            // them may hold full-size pixels.
            DecodeMemoryGate::Ticket ticket(
                OutputDecodeGate::Gate(),
                OutputDecodeGate::ShareFor(header.size.width(), header.size.height(), header.fileSize));
            picture = TOpenImage::OpenPicture(file);
            // The page's pictures are sRGB, as browsers take pictures without a profile: the
            // colours a photo's profile gives go into its pixels, its transparency kept.
            if (picture && !picture->IsNull()) {
                const QByteArray icc = Imaging::Metadata(file).icc;
                if (ColorProfile::NeedsConversion(icc)) {
                    PicturePtr converted = Picture::FromQImage(ColorProfile::ToSrgb(picture->ToQImageWithAlpha(), icc));
                    // If the conversion gives no picture, the unconverted one is kept.
                    if (converted) picture = std::move(converted);
                }
            }
            if (picture && !picture->IsNull()) {
                // Thumbnail paints on a white square itself, so it takes the picture with its
                // transparency; only the large picture needs GalleryOnWhite.
                const PicturePtr small = Picture::FromQImage(Thumbnail(picture->ToQImageWithAlpha()));
                if (small) thumbBytes = exporter->Encode(*small);
                imgBytes = exporter->Encode(*GalleryOnWhite(picture));
            }
        }
        // The script already lists this index, so a one-pixel picture and its thumbnail are
        // encoded in its place and the page's paths still lead to files.
        if (!picture || picture->IsNull()) {
            ++m_unreadable;
            ErrMng::LogError(GallerySender(), QStringLiteral("画像を読み込めません: ") + file.NativePath());
            m_report->AddFailure(file.DisplayName(), QStringLiteral("画像として読み込めないため白紙にしました"));
            const PicturePtr pixel = Picture::New(1, 1);
            const PicturePtr small = Picture::FromQImage(Thumbnail(pixel->Image()));
            thumbBytes = exporter->Encode(*small);
            imgBytes = exporter->Encode(*pixel);
        }
    }
    QString why;
    // Both files are tried even if the first fails, and the picture is reported once: if both
    // fail, `why` holds the reason of the large one, which comes second.
    for (const auto& [place, bytes] : {std::pair{thumb, thumbBytes}, std::pair{img, imgBytes}}) {
        if (bytes.isEmpty()) {
            why = QStringLiteral("JPEGに変換できません");
            continue;
        }
        // Existing::Keep replaces nothing, so a file of that number already copied from the
        // template makes this write fail and is reported.
        const AtomicSave::Result result = AtomicSave::WriteFile(place.NativePathBytes(), bytes, AtomicSave::Existing::Keep);
        if (!result.Ok()) {
            why = QStringLiteral("書き込めません（%1）").arg(result.message);
            ErrMng::LogError(GallerySender(), QStringLiteral("書き込めません: ") + place.NativePath());
        }
    }
    if (why.isEmpty()) return true;
    m_report->AddFailure(file.DisplayName(), why);
    return false;
}
