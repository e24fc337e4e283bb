// The web gallery export over real folders and our own template: the site's tree and texts, the
// escaping of names, the thumbnails' geometry, refusals, failures and cancel.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include "framework/Hook.h"
#include "imaging/Imaging.h"
#include "model/TavraFolder.h"
#include "model/TavraFolderMng.h"
#include "output/OutputTestSupport.h"
#include "output/TTavraFolderHTMLPage.h"
#include "support/ExifJpeg.h"
#include "support/MessageRecorder.h"
#include "support/MetadataPhoto.h"
#include "support/Sandbox.h"
#include "viewers/ViewersTestSupport.h"

namespace {
using outputtest::Encoded;
using outputtest::Solid;

// The macro holds a string literal, which the compiler joins to the path, so the export reads its
// template from the source tree and the expected texts below are built from the same files.
QString TemplatePath() { return QStringLiteral(TAVRA_SOURCE_DIR "/resources/TavraLibrary/HTML"); }

// A file that cannot be opened gives the same empty array as an empty one. Comparing the result
// with a non-empty text therefore also proves that the file is there.
QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every file and folder under the root, relative, sorted.
QStringList Tree(const QString& root) {
    QStringList entries;
    // Hidden entries are listed too, so a stray dot file in the site would break an exact
    // comparison. Without NoDotAndDotDot the list would also hold "." and "..".
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) entries << QDir(root).relativeFilePath(it.next());
    // The iterator promises no order, so the lists are sorted to be comparable. A folder comes
    // before its contents, as "gallery" is a prefix of "gallery/img".
    entries.sort();
    return entries;
}

// A finished site opens in a folder viewer: the registry's viewers (OpenFolders) tell which.
struct WebGalleryTest : ::testing::Test, ViewerSandbox {
    MessageRecorder messages;
    ScopedRecordingWindows viewerWindows{ScopedRecordingWindows::Updaters::Quiet};
    // The template folder is shared by all tasks, not held per task. The fixture keeps the former
    // one here and puts it back in TearDown, so a test may set a template of its own without
    // restoring it.
    FolderItem previousTemplate;
    void SetUp() override { previousTemplate = TTavraFolderHTMLPage::SetTemplateFolder(FolderItem(TemplatePath())); }
    void TearDown() override {
        QCoreApplication::processEvents();  // a run's report is answered here, not by a later test
        TTavraFolderHTMLPage::SetTemplateFolder(previousTemplate);
    }
    // Both names are relative to the sandbox. Run is called directly, so the work is over when it
    // returns, and the event loop then delivers what was left for the main thread. After this call
    // the error code, OpenFolders and the recorded messages can be checked at once. A test that
    // wants another template or a hook has to set it before calling.
    std::shared_ptr<TTavraFolderHTMLPage> Export(const QString& folder, const QString& site) {
        auto task = std::make_shared<TTavraFolderHTMLPage>(Item(site), TavraFolderMng::NewTavraFolderForMainView(Item(folder)));
        task->Run(Variant());
        QCoreApplication::processEvents();  // the site is opened on the main thread
        return task;
    }
};

// Four pictures lie directly in the folder. The text file and the picture in the subfolder are
// there to show that neither gets a number: the site ends at 3.jpg.
TEST_F(WebGalleryTest, AFolderBecomesTheSiteWithEscapedNamesAndUprightPictures) {
    MakeFile(QStringLiteral("pics/a wide.jpg"), Encoded(Solid(400, 200, Qt::red), "JPEG"));
    MakeFile(QStringLiteral("pics/b small.png"), Encoded(Solid(50, 25, Qt::blue), "PNG"));
    // Stored 40 × 20, orientation 6: upright it is 20 wide and 40 high.
    MakeFile(QStringLiteral("pics/c turned.jpg"), exifjpeg::Jpeg(Solid(40, 20, Qt::green), "TavraCam", 6));
    // Without the C++ escapes the name reads x');alert(1);-- "<script>\.jpg. The quote and bracket
    // would end a JavaScript call, and the backslash would swallow the character after it.
    const QString risky = QStringLiteral("x');alert(1);-- \"<script>\\.jpg");
    MakeFile(QStringLiteral("pics/") + risky, Encoded(Solid(10, 10, Qt::yellow), "JPEG"));
    MakeFile(QStringLiteral("pics/notes.txt"), "not a picture");
    MakeFolder(QStringLiteral("pics/sub"));
    MakeFile(QStringLiteral("pics/sub/inner.jpg"), Encoded(Solid(10, 10, Qt::black), "JPEG"));

    const auto task = Export(QStringLiteral("pics"), QStringLiteral("site"));
    ASSERT_EQ(task->ErrorCode(), 0) << task->GetStates().toStdString();
    EXPECT_EQ(task->GetProgress(), 100);
    // The count has to be asserted, not just expected, because the next line indexes the first
    // element.
    ASSERT_EQ(OpenFolders().size(), 1u);
    EXPECT_EQ(OpenFolders()[0], Item(QStringLiteral("site")));

    // The numbers follow the folder's order, a, b, c, x, and the PNG is written as 1.jpg like the
    // others.
    EXPECT_EQ(Tree(Path(QStringLiteral("site"))),
              (QStringList{"gallery", "gallery/gallery.css", "gallery/gallery.js", "gallery/img", "gallery/img/0.jpg",
                           "gallery/img/1.jpg", "gallery/img/2.jpg", "gallery/img/3.jpg", "gallery/imgdb.js",
                           "gallery/thumb", "gallery/thumb/0.jpg", "gallery/thumb/1.jpg", "gallery/thumb/2.jpg",
                           "gallery/thumb/3.jpg", "index.html"}));

    // index.html: the template with the first marker replaced by the folder's name.
    QByteArray index = ReadAll(TemplatePath() + QStringLiteral("/index.html"));
    // QByteArray::replace changes all occurrences, while the export fills only the first marker.
    // The two agree as long as the template's index.html holds the title marker once.
    index.replace("<def:title>", "pics");
    EXPECT_EQ(ReadAll(Path(QStringLiteral("site/index.html"))), index);
    // imgdb.js: one line per picture in the folder's order, the risky name JavaScript-escaped.
    QByteArray db = ReadAll(TemplatePath() + QStringLiteral("/gallery/imgdb.js"));
    // The lines are separated by a carriage return, with none after the last. In the risky name
    // the quotes and the backslash each gain a backslash, while <script> stays as it is, since
    // only a closing "</" needs breaking up inside a script.
    db.replace("<def:imgdb>",
               "List.Add('a wide.jpg','gallery/thumb/0.jpg','gallery/img/0.jpg','');\r"
               "List.Add('b small.png','gallery/thumb/1.jpg','gallery/img/1.jpg','');\r"
               "List.Add('c turned.jpg','gallery/thumb/2.jpg','gallery/img/2.jpg','');\r"
               "List.Add('x\\');alert(1);-- \\\"<script>\\\\.jpg','gallery/thumb/3.jpg','gallery/img/3.jpg','');");
    EXPECT_EQ(ReadAll(Path(QStringLiteral("site/gallery/imgdb.js"))), db);

    // Pictures at their own size, upright; thumbnails 100 × 100.
    struct Probe {
        const char* img;
        QSize size;
    };
    // Picture 2 is the turned one: its stored 40 × 20 must come out as 20 × 40, which shows that
    // the orientation is applied to the pixels and not left to the browser.
    for (const Probe& p : {Probe{"0", QSize(400, 200)}, Probe{"1", QSize(50, 25)}, Probe{"2", QSize(20, 40)}}) {
        SCOPED_TRACE(p.img);
        const QImage img(Path(QStringLiteral("site/gallery/img/%1.jpg").arg(QString::fromLatin1(p.img))));
        EXPECT_EQ(img.size(), p.size);
        const QImage thumb(Path(QStringLiteral("site/gallery/thumb/%1.jpg").arg(QString::fromLatin1(p.img))));
        EXPECT_EQ(thumb.size(), QSize(100, 100));
    }
    // 400 × 200 and 50 × 25 (enlarged) both land at (0, 25) as 100 × 50, white above and below;
    // the upright 20 × 40 at (25, 0) as 50 × 100.
    struct Pixel {
        const char* thumb;
        QPoint at;
        QRgb colour;
    };
    // The points at (2, 27) and (97, 72) lie two pixels inside opposite corners of the band that
    // covers x 0 to 99 and y 25 to 74, so they prove that the picture fills the whole width. For
    // thumbnail 2 the band is upright, x 25 to 74, so x 10 and x 90 must be white.
    const Pixel pixels[] = {
        {"0", {50, 10}, qRgb(255, 255, 255)}, {"0", {50, 50}, qRgb(255, 0, 0)},  {"0", {50, 90}, qRgb(255, 255, 255)},
        {"0", {2, 27}, qRgb(255, 0, 0)},      {"0", {97, 72}, qRgb(255, 0, 0)},  {"1", {50, 10}, qRgb(255, 255, 255)},
        {"1", {50, 50}, qRgb(0, 0, 255)},     {"1", {50, 90}, qRgb(255, 255, 255)}, {"2", {10, 50}, qRgb(255, 255, 255)},
        {"2", {50, 50}, qRgb(0, 255, 0)},     {"2", {90, 50}, qRgb(255, 255, 255)},
    };
    for (const Pixel& p : pixels) {
        SCOPED_TRACE(std::string(p.thumb) + " at " + std::to_string(p.at.x()) + "," + std::to_string(p.at.y()));
        const QImage thumb(Path(QStringLiteral("site/gallery/thumb/%1.jpg").arg(QString::fromLatin1(p.thumb))));
        const QRgb got = thumb.pixel(p.at);
        // JPEG is lossy, so the channels may drift. The colours compared differ by 255 in at least
        // one channel, so a tolerance of 40 cannot mix them up.
        EXPECT_NEAR(qRed(got), qRed(p.colour), 40);
        EXPECT_NEAR(qGreen(got), qGreen(p.colour), 40);
        EXPECT_NEAR(qBlue(got), qBlue(p.colour), 40);
    }
}

// The static helpers are called directly here, without an export, so the geometry can be checked
// to the pixel with no JPEG loss in between.
TEST_F(WebGalleryTest, TheThumbnailGeometryAndTheEscapes) {
    struct Case {
        QSize picture;
        QRect drawn;
    };
    // The longer side becomes 100 and the picture is centred. For 1000 × 3 the height would be
    // 0.3, which is raised to 1 so that the picture does not vanish, and its top is (100 - 1) / 2
    // = 49.
    for (const Case& c : {Case{{400, 200}, {0, 25, 100, 50}}, Case{{50, 25}, {0, 25, 100, 50}},
                          Case{{200, 400}, {25, 0, 50, 100}}, Case{{300, 300}, {0, 0, 100, 100}},
                          Case{{1000, 3}, {0, 49, 100, 1}}}) {
        SCOPED_TRACE(std::to_string(c.picture.width()) + "x" + std::to_string(c.picture.height()));
        const QImage thumb = TTavraFolderHTMLPage::Thumbnail(Solid(c.picture.width(), c.picture.height(), Qt::black));
        ASSERT_EQ(thumb.size(), QSize(100, 100));
        QRect black;
        // The union of all dark pixels is their bounding box, starting from a null rectangle that
        // adds nothing. One channel is enough, because the picture is black on white.
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x)
                if (qRed(thumb.pixel(x, y)) < 128) black |= QRect(x, y, 1, 1);
        EXPECT_EQ(black, c.drawn);
    }

    // The ampersand must be escaped before the other characters or together with them. Otherwise
    // the "&" of a fresh "&lt;" would be escaped again into "&amp;lt;".
    EXPECT_EQ(TTavraFolderHTMLPage::HtmlEscaped(QStringLiteral("a&b <script>\"x\"'y'")),
              QStringLiteral("a&amp;b &lt;script&gt;&quot;x&quot;&#39;y&#39;"));
    struct Js {
        QString in;
        QString out;
    };
    const Js js[] = {
        {QStringLiteral("it's"), QStringLiteral("it\\'s")},
        {QStringLiteral("say \"hi\""), QStringLiteral("say \\\"hi\\\"")},
        {QStringLiteral("back\\slash"), QStringLiteral("back\\\\slash")},
        {QStringLiteral("cr\rlf\n"), QStringLiteral("cr\\rlf\\n")},
        {QStringLiteral("ls") + QChar(0x2028) + QStringLiteral("ps") + QChar(0x2029), QStringLiteral("ls\\u2028ps\\u2029")},
        {QStringLiteral("</script><script>alert(1)</script>"), QStringLiteral("<\\/script><script>alert(1)<\\/script>")},
        {QStringLiteral("a/b"), QStringLiteral("a/b")},
        {QStringLiteral("tab\tbell") + QChar(7), QStringLiteral("tab\\u0009bell\\u0007")},
        {QStringLiteral("写真"), QStringLiteral("写真")},
    };
    for (const Js& c : js) EXPECT_EQ(TTavraFolderHTMLPage::JsStringEscaped(c.in), c.out) << c.in.toStdString();
    // A null and an empty QString compare equal, so either is accepted for a list without
    // pictures.
    EXPECT_EQ(TTavraFolderHTMLPage::PictureList({}), QString());
}

TEST_F(WebGalleryTest, OnlyTheFirstMarkerAndAnEmptyFolder) {
    // A template of our own making with two of each marker.
    MakeFile(QStringLiteral("tpl/index.html"), "<def:title>|<def:title>");
    MakeFile(QStringLiteral("tpl/gallery/imgdb.js"), "<def:imgdb>;<def:imgdb>");
    MakeFolder(QStringLiteral("tpl/gallery/img"));
    MakeFile(QStringLiteral("tpl/gallery/thumb/.keep"));
    TTavraFolderHTMLPage::SetTemplateFolder(Item(QStringLiteral("tpl")));
    MakeFolder(QStringLiteral("empty <b>"));
    const auto task = Export(QStringLiteral("empty <b>"), QStringLiteral("site"));
    EXPECT_EQ(task->ErrorCode(), 0);
    // The folder's name is escaped before it goes into the page, and the second marker stays as it
    // was.
    EXPECT_EQ(ReadAll(Path(QStringLiteral("site/index.html"))), QByteArray("empty &lt;b&gt;|<def:title>"));
    // With no pictures the first marker is replaced by empty text, which leaves the semicolon in
    // front.
    EXPECT_EQ(ReadAll(Path(QStringLiteral("site/gallery/imgdb.js"))), QByteArray(";<def:imgdb>"));
    // Tree lists hidden files, so the missing "gallery/thumb/.keep" shows that the template's
    // placeholder is not carried into the site. Both picture folders exist although nothing is
    // written to them.
    EXPECT_EQ(Tree(Path(QStringLiteral("site"))),
              (QStringList{"gallery", "gallery/img", "gallery/imgdb.js", "gallery/thumb", "index.html"}));
    // An empty folder is a success, not a refusal, and its site is opened like any other.
    EXPECT_EQ(OpenFolders().size(), 1u);
}

TEST_F(WebGalleryTest, RefusalsAndBrokenTemplatesEndWith100AndOpenNothing) {
    MakeFile(QStringLiteral("pics/a.jpg"), Encoded(Solid(10, 10, Qt::red), "JPEG"));
    MakeFile(QStringLiteral("existing/mine.txt"), "keep me");
    const FolderItem existing = Item(QStringLiteral("existing"));

    // An existing location is refused when the task is made, and again when it runs.
    auto refused = std::make_shared<TTavraFolderHTMLPage>(existing, TavraFolderMng::NewTavraFolderForMainView(Item(QStringLiteral("pics"))));
    // The constructor has no return value, so IsSet is how a caller learns of the refusal. Running
    // the refused task still ends with 100 and leaves the existing folder's contents alone.
    EXPECT_FALSE(refused->IsSet());
    refused->Run(Variant());
    EXPECT_EQ(refused->ErrorCode(), 100);
    EXPECT_EQ(Tree(existing.NativePath()), QStringList{"mine.txt"});
    auto noFolder = std::make_shared<TTavraFolderHTMLPage>(Item(QStringLiteral("s0")), nullptr);
    noFolder->Run(Variant());
    EXPECT_EQ(noFolder->ErrorCode(), 100);
    auto takenSince = std::make_shared<TTavraFolderHTMLPage>(Item(QStringLiteral("s1")),
                                                             TavraFolderMng::NewTavraFolderForMainView(Item(QStringLiteral("pics"))));
    // The order matters: the location is free when the task is made and taken before it runs, so
    // the check in Run is the one that refuses here.
    MakeFile(QStringLiteral("s1/theirs.txt"), "theirs");
    takenSince->Run(Variant());
    EXPECT_EQ(takenSince->ErrorCode(), 100);
    EXPECT_EQ(Tree(Path(QStringLiteral("s1"))), QStringList{"theirs.txt"});

    struct Case {
        const char* what;
        std::vector<const char*> files;  // of the template; a name ending in "/" is a folder
        // Whether the site folder exists after the failure. Without a template or its gallery
        // folder nothing is created. A missing index.html or imgdb.js is noticed after the site
        // folder has been made, which then stays behind.
        bool siteMade;
    };
    const Case cases[] = {
        {"no template", {}, false},
        {"no gallery", {"index.html"}, false},
        {"no index.html", {"gallery/imgdb.js", "gallery/img/", "gallery/thumb/"}, true},
        {"no imgdb.js", {"index.html", "gallery/img/", "gallery/thumb/"}, true},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString tpl = QStringLiteral("tpl%1").arg(round);
        // The first case leaves the folder out altogether, so the template path leads nowhere.
        if (!c.files.empty()) MakeFolder(tpl);
        for (const char* f : c.files) {
            const QString name = QString::fromLatin1(f);
            if (name.endsWith(QLatin1Char('/')))
                MakeFolder(tpl + QLatin1Char('/') + name);
            else
                MakeFile(tpl + QLatin1Char('/') + name, name == QLatin1String("index.html") ? "<def:title>" : "<def:imgdb>");
        }
        TTavraFolderHTMLPage::SetTemplateFolder(Item(tpl));
        // Each round needs a site name of its own, as a location left by an earlier round would be
        // refused for existing and hide the failure under test. The increment comes here, after
        // the template's name has used the same number.
        const QString site = QStringLiteral("site%1").arg(round++);
        const auto task = Export(QStringLiteral("pics"), site);
        EXPECT_EQ(task->ErrorCode(), 100);
        EXPECT_EQ(Item(site).Exists(), c.siteMade);
        EXPECT_FALSE(Item(site + QStringLiteral("/gallery/img/0.jpg")).Exists());
    }
    // Checked once after the loop, which covers all the rounds, since nothing closes a folder in
    // between.
    EXPECT_TRUE(OpenFolders().empty());
}

TEST_F(WebGalleryTest, UnreadablePicturesAreNumberedAndCountedAndCancelStops) {
    MakeFile(QStringLiteral("pics/a.jpg"), Encoded(Solid(10, 10, Qt::red), "JPEG"));
    // The bytes are no JPEG, but the file still counts as a picture by its name. It takes number 1
    // and fails when it is decoded.
    MakeFile(QStringLiteral("pics/b.jpg"), QByteArray(200, 'z'));
    MakeFile(QStringLiteral("pics/c.jpg"), Encoded(Solid(10, 10, Qt::blue), "JPEG"));
    const auto task = Export(QStringLiteral("pics"), QStringLiteral("site"));
    EXPECT_EQ(task->ErrorCode(), 0);
    // An unreadable source is counted and reported but does not fail the site: the error code
    // stays 0.
    EXPECT_EQ(task->UnreadableCount(), 1);
    EXPECT_EQ(task->GetStates(), QStringLiteral("1個の画像を読み込めませんでした"));
    ASSERT_EQ(messages.CountHolding(QStringLiteral("Webページに入れられなかった画像があります")), 1);
    EXPECT_TRUE(messages.asked.back().explanation.contains(QStringLiteral("b.jpg : ")));
    EXPECT_FALSE(messages.asked.back().explanation.contains(QStringLiteral("a.jpg")));
    EXPECT_EQ(QImage(Path(QStringLiteral("site/gallery/img/1.jpg"))).size(), QSize(1, 1));
    const QImage blank(Path(QStringLiteral("site/gallery/thumb/1.jpg")));
    EXPECT_EQ(blank.size(), QSize(100, 100));
    EXPECT_GT(qRed(blank.pixel(50, 50)), 240);

    // Cancelled while the pictures are written: the rest is not written and the site stays shut.
    for (int i = 0; i < 6; ++i) MakeFile(QStringLiteral("many/p%1.jpg").arg(i), Encoded(Solid(10, 10, Qt::red), "JPEG"));
    // The first export left its site open. It is closed so that the empty list below speaks of the
    // cancelled run alone.
    CloseAll();
    // The hook is called with the running task and the picture's number, so the request to cancel
    // arrives at a known point in the middle of the export.
    ScopedHook<&TTavraFolderHTMLPage::SetPictureHook> scoped([](TTavraFolderHTMLPage& t, int32_t index) {
        if (index == 0) t.ReqCancel();
    });
    const auto canceled = Export(QStringLiteral("many"), QStringLiteral("site2"));
    EXPECT_EQ(canceled->ErrorCode(), 2);
    EXPECT_TRUE(OpenFolders().empty());
    // The page's texts are written before the pictures, so a cancelled site already has its
    // index.html.
    EXPECT_TRUE(Item(QStringLiteral("site2/index.html")).Exists());
    int written = 0;
    for (int i = 0; i < 6; ++i) written += Item(QStringLiteral("site2/gallery/img/%1.jpg").arg(i)).Exists();
    // Only an upper bound is tested: at least one of the six pictures must be missing, whichever
    // it is.
    EXPECT_LT(written, 6);
    EXPECT_LT(canceled->GetProgress(), 100);
}

TEST_F(WebGalleryTest, APictureThatCannotBeWrittenFailsTheSiteAndIsNamed) {
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
        MakeFile(QStringLiteral("pics/") + QString::fromLatin1(name), Encoded(Solid(10, 10, Qt::red), "JPEG"));
    // Something else takes the place of the second picture before it is written.
    ScopedHook<&TTavraFolderHTMLPage::SetPictureHook> scoped([this](TTavraFolderHTMLPage&, int32_t index) {
        // A folder of that name cannot be opened as a file, so writing picture 1 fails while its
        // neighbours are unaffected.
        if (index == 1) QDir().mkpath(Path(QStringLiteral("site/gallery/img/1.jpg")));
    });
    const auto task = Export(QStringLiteral("pics"), QStringLiteral("site"));
    EXPECT_EQ(task->ErrorCode(), 103);
    EXPECT_TRUE(task->HasError());
    EXPECT_EQ(task->UnwrittenCount(), 1);
    EXPECT_EQ(task->GetStates(), QStringLiteral("1個の画像を書き込めませんでした"));
    EXPECT_TRUE(OpenFolders().empty()) << "a site with a picture missing is not shown as done";
    ASSERT_EQ(messages.CountHolding(QStringLiteral("Webページに入れられなかった画像があります")), 1);
    const QString told = messages.asked.back().explanation;
    EXPECT_TRUE(told.contains(QStringLiteral("b.jpg : 書き込めません"))) << told.toStdString();
    EXPECT_FALSE(told.contains(QStringLiteral("a.jpg"))) << told.toStdString();
    // The failure does not stop the run: the picture after the failed one is still written.
    EXPECT_TRUE(Item(QStringLiteral("site/gallery/img/2.jpg")).Exists());
}

TEST_F(WebGalleryTest, TransparentPicturesLieOnWhiteInTheirThumbnailsAsInTheirPictures) {
    // Fully transparent black around an opaque red middle: the hidden colour is black.
    QImage picture(80, 40, QImage::Format_ARGB32);
    picture.fill(qRgba(0, 0, 0, 0));
    for (int y = 10; y < 30; ++y)
        for (int x = 20; x < 60; ++x) picture.setPixel(x, y, qRgba(255, 0, 0, 255));
    // PNG keeps the alpha channel, which JPEG cannot store.
    MakeFile(QStringLiteral("pics/clear.png"), Encoded(picture, "PNG"));
    const auto task = Export(QStringLiteral("pics"), QStringLiteral("site"));
    ASSERT_EQ(task->ErrorCode(), 0);
    const QImage thumb(Path(QStringLiteral("site/gallery/thumb/0.jpg")));
    const QImage full(Path(QStringLiteral("site/gallery/img/0.jpg")));
    ASSERT_EQ(thumb.size(), QSize(100, 100));
    ASSERT_EQ(full.size(), QSize(80, 40));
    // Thumbnail: the picture 100 × 50 from y 25; its transparent corner and the margin above.
    for (const QImage* image : {&thumb, &full}) {
        // The thumbnail is enlarged 1.25 times and moved down by 25, so (3, 28) shows about the
        // same spot as (2, 2) in the full picture. If the alpha were simply dropped, both would be
        // black.
        const QPoint corner = image == &thumb ? QPoint(3, 28) : QPoint(2, 2);
        const QColor c = image->pixelColor(corner);
        EXPECT_GT(c.red(), 235) << (image == &thumb ? "thumbnail" : "picture");
        EXPECT_GT(c.green(), 235) << (image == &thumb ? "thumbnail" : "picture");
        EXPECT_GT(c.blue(), 235) << (image == &thumb ? "thumbnail" : "picture");
    }
    // The point maps back to (40, 20) in the source, the centre of the red block.
    const QColor middle = thumb.pixelColor(50, 50);
    EXPECT_GT(middle.red(), 200);
    EXPECT_LT(middle.green(), 60);
}

}  // namespace

// The site's pictures are sRGB, as browsers show pictures: an Adobe RGB photo's colours are turned
// into sRGB in the picture and its thumbnail.
TEST_F(WebGalleryTest, AnAdobeRgbPhotoShowsItsColoursInSrgb) {
    using namespace metadataphoto;
    MakeFile(QStringLiteral("pics/photo.jpg"), Photo(40, 30));
    const auto task = Export(QStringLiteral("pics"), QStringLiteral("site"));
    ASSERT_EQ(task->ErrorCode(), 0) << task->GetStates().toStdString();
    for (const char* name : {"site/gallery/img/0.jpg", "site/gallery/thumb/0.jpg"}) {
        SCOPED_TRACE(name);
        const QImage image(Path(QLatin1String(name)));
        ASSERT_FALSE(image.isNull());
        // The middle is inside the picture in both files, since a thumbnail's margins lie at its
        // edges. The small distance leaves room for JPEG loss.
        EXPECT_LE(Distance(image.pixel(image.width() / 2, image.height() / 2), SrgbColour()), 4);
    }
}

// A transparent picture with a profile of its own keeps its transparency when its colours are
// turned into sRGB: it lies on the page's white, the half-transparent part blended, its hidden
// colour (black) nowhere.
TEST_F(WebGalleryTest, ATransparentPictureWithAProfileLiesOnWhiteInSrgb) {
    using namespace metadataphoto;
    // Left quarter fully transparent black, then the photo's colour half transparent, then opaque.
    QImage picture(80, 40, QImage::Format_ARGB32);
    picture.fill(qRgba(0, 0, 0, 0));
    for (int y = 0; y < 40; ++y)
        for (int x = 20; x < 80; ++x) {
            QColor c = Colour();
            // Columns 0 to 19 stay transparent, 20 to 49 get alpha 128, and 50 to 79 are opaque.
            c.setAlpha(x < 50 ? 128 : 255);
            picture.setPixelColor(x, y, c);
        }
    // This call labels the pixels without changing them, so the values set above are read as Adobe
    // RGB from here on.
    picture.setColorSpace(QColorSpace(QColorSpace::AdobeRgb));
    const QByteArray png = Encoded(picture, "PNG");
    // Without an embedded profile there would be nothing to convert, and the colour checks below
    // would no longer test the conversion.
    ASSERT_FALSE(Imaging::Metadata(png).icc.isEmpty()) << "the PNG carries its profile";
    MakeFile(QStringLiteral("pics/clear.png"), png);
    const auto task = Export(QStringLiteral("pics"), QStringLiteral("site"));
    ASSERT_EQ(task->ErrorCode(), 0) << task->GetStates().toStdString();
    const QRgb opaque = SrgbColour();
    // Alpha 128 over white is close to the mean of the colour and 255, rounded up at a half. A
    // channel of 200 gives (200 + 255 + 1) / 2 = 228, where the exact blend is about 227.4, well
    // within the tolerance. The mean is taken of sRGB values, after the conversion.
    const QRgb half = qRgb((qRed(opaque) + 255 + 1) / 2, (qGreen(opaque) + 255 + 1) / 2, (qBlue(opaque) + 255 + 1) / 2);
    struct Probe {
        const char* name;
        QPoint clear, half, opaque;  // the transparent, the half-transparent and the opaque part
    };
    // The thumbnail shows the picture 100 × 50 from y 25.
    for (const Probe& p : {Probe{"site/gallery/img/0.jpg", QPoint(8, 20), QPoint(35, 20), QPoint(70, 20)},
                           Probe{"site/gallery/thumb/0.jpg", QPoint(10, 50), QPoint(44, 50), QPoint(88, 50)}}) {
        // The thumbnail's points are the picture's, scaled by 1.25 and moved down by 25: 8 becomes
        // 10, 35 becomes about 44, 70 becomes about 88, and y 20 becomes 50. They keep clear of
        // the strips' borders, where scaling blends neighbouring colours.
        SCOPED_TRACE(p.name);
        const QImage image(Path(QLatin1String(p.name)));
        ASSERT_FALSE(image.isNull());
        EXPECT_LE(Distance(image.pixel(p.clear), qRgb(255, 255, 255)), 6);
        EXPECT_LE(Distance(image.pixel(p.half), half), 6);
        EXPECT_LE(Distance(image.pixel(p.opaque), opaque), 6);
    }
}
