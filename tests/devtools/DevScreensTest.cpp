// Grabs of the developer windows for a look by eye: build/screens/<window>.png. Each grab must be
// the window's size and show more than two colours.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QTemporaryDir>

#include <set>

#include "DevToolsTestSupport.h"
#include "devtools/DevTestWindows.h"
#include "devtools/WinDebugSandBox.h"
#include "devtools/WinMemChecker.h"
#include "foundation/KiriTweenContainer.h"
#include "framework/Clock.h"
#include "style/ThemeSandbox.h"

namespace {
// Checks with EXPECT, not ASSERT, so one bad window still gets its picture saved and the windows
// after it are still grabbed.
void SaveDevScreen(QWidget* window, const char* name) {
    window->show();
    // Lets the pending layout and paint events run before the grab.
    QCoreApplication::processEvents();
    const QImage shot = window->grab().toImage();
    // The grab is measured in device pixels: at a ratio of 2, a window of 300 by 200 gives an
    // image of 600 by 400.
    EXPECT_EQ(shot.size(), window->size() * shot.devicePixelRatio()) << name;
    std::set<QRgb> colours;
    // One pixel in 25 is enough to tell a drawn window from a blank one, and it keeps the set
    // cheap to fill.
    for (int y = 0; y < shot.height(); y += 5)
        for (int x = 0; x < shot.width(); x += 5) colours.insert(shot.pixel(x, y));
    EXPECT_GT(colours.size(), 2u) << name;
    // Saving an image does not create folders, so the path has to exist first.
    QDir().mkpath(QStringLiteral(TAVRA_SCREENS_DIR));
    EXPECT_TRUE(shot.save(QStringLiteral(TAVRA_SCREENS_DIR "/") + QLatin1String(name) + QStringLiteral(".png")));
}
}  // namespace

TEST(DevScreens, EveryWindow) {
    DevToolsSandbox box;
    QTemporaryDir dir;
    QImage photo(800, 600, QImage::Format_RGB32);
    // Red grows to the right and green downwards over a fixed blue, so a drawn photo brings many
    // colours. At x 400 the red is 400 * 255 / 800 = 127.
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x) photo.setPixel(x, y, qRgb(x * 255 / 800, y * 255 / 600, 160));
    const QString path = dir.filePath(QStringLiteral("photo.png"));
    ASSERT_TRUE(photo.save(path));

    SaveDevScreen(WinDebugSandBox::Instance(), "WinDebugSandBox");

    WinMemChecker* monitor = WinMemChecker::Instance();
    // The vector keeps the pictures alive between updates, so 40, 80 and then 120 of them are held
    // when the monitor samples.
    std::vector<PicturePtr> growing;
    for (int i = 0; i < 3; ++i) {
        for (int k = 0; k < 40; ++k) growing.push_back(Picture::New(1, 1));
        monitor->Update();
    }
    SaveDevScreen(monitor, "WinMemChecker");

    SaveDevScreen(WinDebugSandBox_Rect::Instance(), "WinDebugSandBox_Rect");

    WinDebugSandBox_Picture* picture = WinDebugSandBox_Picture::Instance();
    // The answer is queued before the action, which takes it from the queue while it runs.
    box.files.push_back(FolderItem(path));
    picture->PushButton1_Action();
    SaveDevScreen(picture, "WinDebugSandBox_Picture");

    {
        ThemeSandbox themes;
        themes.MakeTheme(QStringLiteral("shipped"), QStringLiteral("Look"),
                         {QStringLiteral("app.*fillColor=[&cDDEEFF]"), QStringLiteral("app.*lineColor=[&c3366CC]"),
                          QStringLiteral("app.folderView.tab.active.*fillColor=[&cFFFFFF]"),
                          QStringLiteral("app.folderView.tab.inactive.*fillColor=[&cBBBBBB]"),
                          QStringLiteral("app.folderView.panel.*fillColor=[&cFFF4DD]")});
        WinDebugSandBox_Style* style = WinDebugSandBox_Style::Instance();
        // This window asks the folder chooser, so its answer goes into the other queue. Painting
        // comes after opening, so the samples use the loaded style.
        box.folders.push_back(themes.Item(ThemeSandbox::ThemePath(QStringLiteral("shipped"), QStringLiteral("Look"))));
        style->PBOpenStyle_Action();
        style->PBPaint_Action();
        SaveDevScreen(style, "WinDebugSandBox_Style");
        // Closed inside the block, before the theme sandbox it loaded from is destroyed.
        style->close();
    }

    WinDebugSandbox_PicResizer* resizer = WinDebugSandbox_PicResizer::Instance();
    box.files.push_back(FolderItem(path));
    resizer->PushButton1_Action();
    // The fields are set after the picture is opened, because opening overwrites them with the
    // source's size.
    resizer->TFWidth()->setText(QStringLiteral("300"));
    resizer->TFHeight()->setText(QStringLiteral("300"));
    resizer->PushButton2_Action();
    SaveDevScreen(resizer, "WinDebugSandbox_PicResizer");

    SaveDevScreen(WinDebugSandBox_Report::Instance(), "WinDebugSandBox_Report");
    SaveDevScreen(WinDebugSandBox_VerCheck::Instance(), "WinDebugSandBox_VerCheck");
    SaveDevScreen(WinDebugSandBox_Tween::Instance(), "WinDebugSandBox_Tween");

    {
        ScopedFakeClock clock;
        WinDebugSandBox_Tween2* tween = WinDebugSandBox_Tween2::Instance();
        tween->Run(300, 200);
        // The clock moves only by hand, so the grab shows the points 500 ms into the run however
        // fast the machine is.
        clock.AdvanceMs(500);
        tween->TwC->Tick();
        SaveDevScreen(tween, "WinDebugSandBox_Tween2");
        // Closed while the fake clock is still in place.
        tween->close();
    }

    WinDebugSandBox_TvFView* cell = WinDebugSandBox_TvFView::Instance();
    box.files.push_back(FolderItem(path));
    cell->PushButton1_Action();
    SaveDevScreen(cell, "WinDebugSandBox_TvFView");

    SaveDevScreen(WinDebugSandBox_CoreImage::Instance(), "WinDebugSandBox_CoreImage");
}
