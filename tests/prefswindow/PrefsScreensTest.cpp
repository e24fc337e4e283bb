// Grabs of the preferences window's four pages for a look by eye: build/screens/prefswindow_*.png.
// Each grab must show the page's title where the page puts it.
#include <QDir>
#include <QLabel>
#include <QStackedWidget>

#include <gtest/gtest.h>

#include "prefswindow/GradeList.h"
#include "prefswindow/PrefsAdvancedPage.h"
#include "prefswindow/PrefsListPage.h"
#include "prefswindow/PrefsPickupPage.h"
#include "prefswindow/PrefsPicturePage.h"
#include "PrefsTestSupport.h"

namespace {

using PrefsScreens = PrefsSandbox;

TEST_F(PrefsScreens, EachPageIsGrabbed) {
    // Set before Build, so whatever the window reads of the last check while it is built is this
    // fixed number and not the recorder's start value 0.
    verCheck->lastCheck = 1'700'000'000;
    const auto window = Build();
    window->show();
    struct Case {
        int row;
        const char* name;
        QLabel* title;
        const char* text;
    };
    const std::vector<Case> cases{{0, "list", window->ListPage()->StaticText2(), "一覧表示"},
                                  {1, "picture", window->PicturePage()->StaticText3(), "画像表示・編集"},
                                  {2, "pickup", window->PickupPage()->StaticText4(), "ピックアップ"},
                                  {3, "advanced", window->AdvancedPage()->StaticText27(), "高度な設定"}};
    // QImage::save creates no folders, so the target has to exist before the loop; mkpath also
    // succeeds when it is already there.
    QDir().mkpath(QStringLiteral(TAVRA_SCREENS_DIR));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window->Canvas1()->SelectAtIndex(c.row);
        ASSERT_EQ(window->PPConts()->currentIndex(), c.row);
        // QStackedWidget hides the pages that are not current, so this needs both window->show()
        // and the switch to the title's own page.
        EXPECT_TRUE(c.title->isVisible());
        EXPECT_EQ(c.title->text(), QString::fromUtf8(c.text));
        const QImage shot = window->grab().toImage();
        // The grab is in device pixels: at a ratio of 2 it is 1174 x 888, and the division gives
        // 587 x 444 again.
        EXPECT_EQ(shot.size() / shot.devicePixelRatio(), QSize(587, 444));
        EXPECT_TRUE(shot.save(QStringLiteral(TAVRA_SCREENS_DIR "/prefswindow_") + QLatin1String(c.name) + QStringLiteral(".png")));
    }
}

}  // namespace
