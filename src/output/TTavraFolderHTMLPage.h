#pragma once
// The web gallery export: a new site folder filled from the gallery template ("HTML" of the
// library), the folder's display name in "index.html", the picture list in "gallery/imgdb.js",
// each picture as a JPEG in "gallery/img" and as a 100 × 100 thumbnail in "gallery/thumb"; the
// finished site opens in a folder window.
//
// Steps and texts: "ファイルをコピー中..." (5), "画像ファイルを抽出", "index.htmlを生成" (10),
// "imgdb.jsを生成" (25), "画像を作成中..." (25 + 70 × pictures done / pictures), then 100.
//
// Names reach the site escaped: HTML-escaped in the title, JavaScript-string-escaped in
// "imgdb.js" (so a name never runs as script). The pictures are decoded upright (the Exif
// orientation applied) on every core, each worker within the output memory gate, and written
// at the JPEG exporter's default quality (90); a transparent picture is laid on white, in its
// thumbnail as in its picture. A picture that cannot be read is still numbered and written as one
// white pixel (and its white thumbnail), logged by name and counted in the last state text. A
// picture or thumbnail that cannot be written is counted too, and the task then ends with 103 and
// the site is not opened. Once the task has ended, one message names every such picture and why.
//
// Failures end with 100 and nothing opened: a location refused when the task was made (it
// exists, or no folder was given) or existing by the time it runs, a missing template or one
// without "gallery" (all before anything is written), a copy without "index.html" or
// "gallery/imgdb.js". A cancel request stops before the next picture: the task ends with 2, the
// pictures written stay, the site does not open.
//
// Threads: made on the main thread; runs on a task manager's worker (helped by the program's
// pool); the site opener runs on the main thread.
#include "framework/Runtime.h"
#include <QImage>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

#include "framework/FolderItem.h"
#include "framework/Picture.h"
#include "tasks/Task.h"

class PicBatchReport;
class TavraFolder;
class TvFList;

class TTavraFolderHTMLPage : public Task, public RuntimeCounted<TTavraFolderHTMLPage> {
public:
    // A task that cannot run (the archive's construction).
    TTavraFolderHTMLPage();
    TTavraFolderHTMLPage(const FolderItem& site, const std::shared_ptr<TavraFolder>& folder);
    ~TTavraFolderHTMLPage() override;

    QString ClassName() const override { return QStringLiteral("TTavraFolderHTMLPage"); }

    // Whether the location and the folder were taken.
    bool IsSet() const { return !Site.IsNull() && TargetTvF != nullptr; }
    int32_t UnreadableCount() const { return m_unreadable.load(); }
    int32_t UnwrittenCount() const { return m_unwritten.load(); }

    // Text for the page: &, <, >, " and ' as entities.
    static QString HtmlEscaped(const QString& text);
    // Text for a JavaScript string in either quotes: \, ', ", CR, LF, U+2028, U+2029 escaped and
    // "</" written "<\/" (other controls as \uXXXX).
    static QString JsStringEscaped(const QString& text);
    // The picture list: one "List.Add('name','gallery/thumb/n.jpg','gallery/img/n.jpg','');" per
    // name, joined by carriage returns.
    static QString PictureList(const QStringList& names);
    // The 100 × 100 thumbnail: white, the picture (its alpha laid on the white) scaled so its
    // longer side is 100 and centred (offsets and sizes truncated).
    static QImage Thumbnail(const QImage& picture);

    // ---- For tests: the template folder to use instead of the library's "HTML" (null: the
    // library's again). Answers the previous one.
    static FolderItem SetTemplateFolder(const FolderItem& folder);
    // Called on a worker before picture n is made (a test may cancel there).
    using PictureHook = std::function<void(TTavraFolderHTMLPage& task, int32_t index)>;
    static PictureHook SetPictureHook(PictureHook hook);

protected:
    Variant RunTask(const Variant& input) override;
    void TaskCanceled() override { IsCanceled_ = true; }

private:
    bool CopyFile();
    bool CreateList();
    bool CreateIndex();
    bool CreateDB();
    bool CreateImg();
    bool MakePicture(int32_t index);
    void AddProgress(int32_t delta) { SetProgress(Progress() + delta); }

    FolderItem FIndex;
    FolderItem FDB;
    FolderItem DirImg;
    FolderItem DirThumb;
    FolderItem Site;
    std::shared_ptr<TavraFolder> TargetTvF;
    std::unique_ptr<TvFList> TargetTvFL;
    std::atomic<bool> IsCanceled_{false};
    std::atomic<int32_t> m_unreadable{0};
    std::atomic<int32_t> m_unwritten{0};
    std::shared_ptr<PicBatchReport> m_report;
};
