// The exported gallery in a real browser: headless Chromium opens "index.html" from file://, every
// thumbnail loads (the page marks each), the risky names are text, not markup, and the page is
// photographed for the screens folder.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include "model/TavraFolderMng.h"
#include "output/OutputTestSupport.h"
#include "output/TTavraFolderHTMLPage.h"
#include "support/Sandbox.h"
#include "support/Sanitizers.h"

namespace {
using outputtest::Encoded;
using outputtest::Solid;

QString ChromiumProgram() {
    for (const char* name : {"chromium", "chromium-browser", "google-chrome"}) {
        const QString found = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!found.isEmpty()) return found;
    }
    return QString();
}

struct BrowserRun {
    bool started = false;
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

BrowserRun RunChromium(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    BrowserRun run;
    run.started = process.waitForStarted(30000);
    if (!run.started) return run;
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

TEST(WebGalleryChromiumTest, TheExportedPageShowsEveryThumbnailAndTheNamesAsText) {
#if TAVRA_TEST_TSAN
    // The browser is started through QProcess, whose child shares the test's memory until it
    // runs the program; the thread sanitizer loses the order of the test's later threads after it
    // and reports races that are none. The page is checked in the other builds.
    GTEST_SKIP() << "a browser started from the test: not run under the thread sanitizer";
#endif
    const QString chromium = ChromiumProgram();
    if (chromium.isEmpty()) GTEST_SKIP() << "chromium is not installed (scripts/ensure-deps.sh installs it)";
    Sandbox box;
    const QStringList common{QStringLiteral("--headless"), QStringLiteral("--no-sandbox"), QStringLiteral("--disable-gpu"),
                             QStringLiteral("--no-first-run"), QStringLiteral("--hide-scrollbars"),
                             QStringLiteral("--user-data-dir=") + box.Path(QStringLiteral("profile"))};
    const BrowserRun version = RunChromium(chromium, common + QStringList{QStringLiteral("--version")});
    if (!version.started || version.exitCode != 0)
        GTEST_SKIP() << "chromium cannot run here: " << version.err.toStdString();

    const QString risky = QStringLiteral("x');alert(1);-- \"<script>\\.jpg");
    box.MakeFile(QStringLiteral("旅行 <2024>/a-red.jpg"), Encoded(Solid(400, 200, Qt::red), "JPEG"));
    box.MakeFile(QStringLiteral("旅行 <2024>/b-blue.png"), Encoded(Solid(120, 240, Qt::blue), "PNG"));
    box.MakeFile(QStringLiteral("旅行 <2024>/") + risky, Encoded(Solid(300, 300, Qt::darkGreen), "JPEG"));
    const FolderItem previousTemplate =
        TTavraFolderHTMLPage::SetTemplateFolder(FolderItem(QStringLiteral(TAVRA_SOURCE_DIR "/resources/TavraLibrary/HTML")));
    auto task = std::make_shared<TTavraFolderHTMLPage>(
        box.Item(QStringLiteral("site")), TavraFolderMng::NewTavraFolderForMainView(box.Item(QStringLiteral("旅行 <2024>"))));
    task->Run(Variant());
    TTavraFolderHTMLPage::SetTemplateFolder(previousTemplate);
    ASSERT_EQ(task->ErrorCode(), 0);

    const QString page = QStringLiteral("file://") + box.Path(QStringLiteral("site/index.html"));
    const BrowserRun dom = RunChromium(chromium, common + QStringList{QStringLiteral("--virtual-time-budget=10000"),
                                                                      QStringLiteral("--dump-dom"), page});
    ASSERT_EQ(dom.exitCode, 0) << dom.err.toStdString();
    const QString html = QString::fromUtf8(dom.out);
    EXPECT_EQ(html.count(QStringLiteral("data-loaded=\"yes\"")), 3) << html.toStdString();
    EXPECT_EQ(html.count(QStringLiteral("data-loaded=\"failed\"")), 0);
    // The names are text: the page's own two scripts are the only script elements.
    EXPECT_EQ(html.count(QStringLiteral("<script")), 2);
    EXPECT_TRUE(html.contains(QStringLiteral("<title>旅行 &lt;2024&gt;</title>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<h1 id=\"title\">旅行 &lt;2024&gt;</h1>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<figcaption>x');alert(1);-- \"&lt;script&gt;\\.jpg</figcaption>")))
        << html.toStdString();

    const QString screens = QStringLiteral(TAVRA_SCREENS_DIR);
    QDir().mkpath(screens);
    const QString shotPath = screens + QStringLiteral("/web-gallery.png");
    QFile::remove(shotPath);
    const BrowserRun shot = RunChromium(
        chromium, common + QStringList{QStringLiteral("--virtual-time-budget=10000"), QStringLiteral("--window-size=800,500"),
                                       QStringLiteral("--screenshot=") + shotPath, page});
    ASSERT_EQ(shot.exitCode, 0) << shot.err.toStdString();
    const QImage picture(shotPath);
    ASSERT_EQ(picture.size(), QSize(800, 500));
    // The first thumbnail's red shows in the first row of cells.
    bool red = false;
    for (int y = 60; y < 250 && !red; ++y)
        for (int x = 0; x < 300 && !red; ++x) {
            const QRgb p = picture.pixel(x, y);
            red = qRed(p) > 200 && qGreen(p) < 60 && qBlue(p) < 60;
        }
    EXPECT_TRUE(red);
}

}  // namespace
