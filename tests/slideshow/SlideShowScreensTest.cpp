// Pictures of a real show on an X display (run the suite under xvfb-run with QT_QPA_PLATFORM=xcb;
// elsewhere the test skips): a windowed show of three pictures at 0.5 s, caught half-way through
// a cross-fade and a wipe, the palette, and the settings window with its preview, each written
// with ImageMagick's `import` of the whole screen into build/screens/slideshow-*.png.
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

#include "model/TavraFile.h"
#include "model/TavraFolder.h"
#include "model/TvFList.h"
#include "slideshow/WinSlidePrefe.h"
#include "support/MessageRecorder.h"
#include "SlideshowTestSupport.h"
#include "support/QtWaits.h"

namespace {

// Makes the test pictures, starts a show with fixed settings and takes screen shots, so the test
// body holds only the timing.
class SlideShowScreensTest : public SlideSandbox {
protected:
    // The number of circles tells the pictures apart in a shot. Their centres are 130 apart and
    // the radii grow by 8, so the fourth has its centre at 510 and radius 74 and still ends inside
    // the 640 pixels.
    FolderItem Scene(const QString& name, QColor from, QColor to, int shapes) {
        QImage image(640, 480, QImage::Format_RGB32);
        QPainter p(&image);
        QLinearGradient g(0, 0, 640, 480);
        g.setColorAt(0, from);
        g.setColorAt(1, to);
        p.fillRect(image.rect(), g);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::white, 6));
        for (int i = 0; i < shapes; ++i) p.drawEllipse(QPoint(120 + i * 130, 240), 50 + i * 8, 50 + i * 8);
        // The painter has to finish before the image is saved, since drawing must not be active on
        // it any more.
        p.end();
        const QString path = Path(QStringLiteral("files/") + name);
        QDir().mkpath(Path("files"));
        EXPECT_TRUE(image.save(path, "JPEG", 92));
        return FolderItem(path);
    }
    // ASSERT_TRUE returns only from this helper, so after a shot that timed out the test still
    // goes on to the next one.
    void Shot(const char* name) {
        const QString out = QStringLiteral(TAVRA_SCREENS_DIR "/slideshow-") + QString::fromLatin1(name) + QStringLiteral(".png");
        QProcess import;
        import.start(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), out});
        // The wait blocks without running the GUI event loop, so the show does not advance while
        // the screen is being captured.
        ASSERT_TRUE(import.waitForFinished(20000));
        EXPECT_EQ(import.exitCode(), 0) << import.readAllStandardError().toStdString();
        // Reading the file back catches an output that is missing or cannot be decoded even when
        // the exit code is 0.
        EXPECT_FALSE(QImage(out).isNull()) << out.toStdString();
    }
    // The settings are written into the shared dictionary before the show is opened, so the show
    // starts with them. The fixed place and size keep the shots comparable between runs.
    WinSlideView* Show(int32_t effect, double effLen) {
        auto d = SlideShowMng::SlideMng_GetSlidePrefDict();
        d->SetValue(QStringLiteral("InWindow"), true);
        d->SetValue(QStringLiteral("Position:Left"), int32_t(40));
        d->SetValue(QStringLiteral("Position:Top"), int32_t(30));
        d->SetValue(QStringLiteral("Position:Width"), int32_t(800));
        d->SetValue(QStringLiteral("Position:Height"), int32_t(600));
        d->SetValue(QStringLiteral("Interval"), 0.5);
        d->SetValue(QStringLiteral("EffID"), effect);
        d->SetValue(QStringLiteral("EffLen"), effLen);
        // Looping keeps a show of only three short slides from ending while the shots are taken.
        d->SetValue(QStringLiteral("Loop"), true);
        d->SetValue(QStringLiteral("BackColor"), RGB(24, 24, 28));
        auto folder = TavraFolder::New();
        TvFList list;
        list.AddFile(TavraFile::New(Scene("a.jpg", QColor(20, 60, 160), QColor(90, 200, 240), 2)));
        list.AddFile(TavraFile::New(Scene("b.jpg", QColor(200, 80, 20), QColor(250, 220, 80), 3)));
        list.AddFile(TavraFile::New(Scene("c.jpg", QColor(30, 130, 60), QColor(200, 240, 160), 4)));
        folder->AddItem(list);
        SlideShowMng::SlideMng_OpenSlideshowWithTavraFolder(folder);
        return WinSlideView::Existing();
    }
};

}  // namespace

TEST_F(SlideShowScreensTest, AWindowedShowMidTransitionThePaletteAndTheSettingsWindow) {
    // GTEST_SKIP returns from the function it stands in, so both checks are in the test body and
    // come before any window is opened.
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X display (xvfb-run)";
    if (QStandardPaths::findExecutable(QStringLiteral("import")).isEmpty()) GTEST_SKIP() << "ImageMagick's import is missing";
    MessageRecorder recorder;
    recorder.answer = QStringLiteral("続行");
    WinSlideView* player = Show(1000, 2.0);
    ASSERT_NE(player, nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(player->SEffMaker() != nullptr, 5000);  // 0.5 s on, the cross-fade begins
    // Half of the 2.0 s transition, counted from the moment the effect maker was seen, so the shot
    // shows both pictures mixed.
    QTest::qWait(1000);
    Shot("crossfade");
    // The transition has about 1 s left, so this wait outlasts it before the palette is brought
    // in.
    QTest::qWait(2500);
    WinSlideCont::Instance()->ShowIntoScreen();
    QTest::qWait(1200);
    Shot("palette");
    CloseShowWindows();

    // The first show loops, so it had to be closed before this one; otherwise the wait below could
    // be met by a transition of the old show.
    player = Show(128, 2.0);  // the five-pointed star
    ASSERT_NE(player, nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(player->SEffMaker() != nullptr, 5000);
    QTest::qWait(1000);
    Shot("wipe");
    CloseShowWindows();

    SlideShowMng::SlideMng_GetSlidePrefDict()->SetValue(QStringLiteral("EffName"), QStringLiteral("4/1/0"));
    SlideShowMng::SlideMng_OpenPrefEditor();
    // qWait runs the event loop, which the window needs to be laid out and painted before the
    // capture.
    QTest::qWait(450);
    Shot("settings");
}
