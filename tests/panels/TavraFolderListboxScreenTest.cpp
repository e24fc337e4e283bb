// The folder list with the standard theme on 14 generated photos, the third row selected, after
// the workers brought every visible row's picture: saved as build/screens/list-preview.png.
#include "panels/TavraFolderListbox.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <QSignalSpy>
#include <QTest>

#include <map>

#include <gtest/gtest.h>

#include "model/TavraFolder.h"
#include "style/ThemeSandbox.h"
#include "support/ScopedAppBackGround.h"
#include "support/Sandbox.h"

namespace {


// Solid-coloured photos go into a sandbox folder, and the colour of each is kept by display name.
// A first grab makes the list request its pictures; once they have arrived, a second grab is
// checked at each icon's centre and then saved.
TEST(TavraFolderListboxScreen, FourteenPhotosWithTheThirdSelected) {
    StandardTheme theme;
    const ScopedAppBackGround background;
    Sandbox box;
    box.MakeFolder(QStringLiteral("photos"));
    std::map<QString, QRgb> colours;  // by display name
    for (int i = 1; i <= 14; ++i) {
        QImage picture(i % 3 == 0 ? 120 : 160, i % 3 == 0 ? 160 : 110, QImage::Format_RGB32);
        // Steps of 37 degrees wrap at 360, so photo 10 gets hue 10, and all fourteen hues differ;
        // a picture landing on the wrong row would show.
        const QColor colour = QColor::fromHsv((i * 37) % 360, 160, 200);
        picture.fill(colour);
        // One name too long for the row, elided in its middle.
        QString name = QStringLiteral("photo%1.png").arg(i, 2, 10, QLatin1Char('0'));
        if (i == 4) name = QStringLiteral("photo04 とても長い名前の写真ファイル_2024-05-01_夕焼けの海岸.png");
        colours[name] = colour.rgb() & 0xFFFFFFu;
        ASSERT_TRUE(picture.save(box.Path(QStringLiteral("photos/") + name)));
    }
    {
        TavraFolderListbox list;
        list.resize(240, 300);
        const TavraFolderPtr folder = TavraFolder::New(box.Item(QStringLiteral("photos")));
        list.SetFolder(folder);
        list.setCurrentRow(2);
        QSignalSpy arrived(&list, &TavraFolderListbox::RowIconArrived);
        (void)list.grab();
        // The extra one counts the row cut off at the bottom: a height of 23 gives 13 + 1 = 14.
        const int visible = std::min(14, 300 / list.RowHeight() + 1);
        ASSERT_TRUE(QTest::qWaitFor([&] { return arrived.count() >= visible; }, 20000));
        EXPECT_EQ(arrived.count(), visible);
        const QImage shot = list.grab().toImage();
        const int h = list.RowHeight();
        // Rows cut by the lower edge are skipped: at height 23, row 12 ends at 299 and is checked,
        // row 13 would end at 322.
        for (int r = 0; r < visible && (r + 1) * h <= 300; ++r)
            EXPECT_EQ(shot.pixel(h / 2, r * h + h / 2) & 0xFFFFFFu, colours[folder->GetContentsAtNum(r + 1)->DisplayName()])
                << r;
        const QString screens = QStringLiteral(TAVRA_SCREENS_DIR);
        QDir().mkpath(screens);
        EXPECT_TRUE(shot.save(screens + QStringLiteral("/list-preview.png")));
    }
}

}  // namespace
