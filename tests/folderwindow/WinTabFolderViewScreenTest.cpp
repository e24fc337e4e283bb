// The folder window on a fixture folder, single view, bars hidden, at its designed size: saved as
// build/screens/folder-window-single.png.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QImage>
#include <QScrollBar>
#include <QThread>

#include <cstdlib>

#include "panels/TavraSingleViewPanel.h"
#include "WinTabFolderViewFixture.h"

class WinTabFolderViewScreen : public WinTabFolderViewFixture {};

TEST_F(WinTabFolderViewScreen, SingleViewWithBarsHidden) {
    HideBars();
    status->ContainerWidth = 573;
    status->ContainerHeight = 470;
    Page()->Folder = MakePictureFolder(QStringLiteral("shots"), 3, QColor(30, 120, 220));
    Page()->SingleView = true;
    Page()->FirstIndex = 1;
    Refresh();

    // The picture arrives from a worker; wait for it without making its speed part of the test.
    // A redraw that finds the item changed posts a new load, so wait after each redraw until no
    // load is pending.
    TavraSingleViewPanel* single = window->MPanelS();
    const auto waitForPicture = [single] {
        QDeadlineTimer deadline(10000);
        const auto shown = [single] {
            const TaskPtr loader = single->CurrentLoader();
            return single->Image() && (!loader || loader->IsFinished());
        };
        while (!shown() && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(5);
        }
        QCoreApplication::processEvents();
        return shown();
    };
    ASSERT_TRUE(waitForPicture()) << "the single view never got its picture";
    Refresh();
    ASSERT_TRUE(waitForPicture()) << "the single view lost its picture on a redraw";

    const QImage shot = window->grab().toImage();
    ASSERT_EQ(shot.size(), QSize(573, 470 + window->MenuBarInset()));  // the menu bar sits above the design
    const QString screens = QStringLiteral(TAVRA_SCREENS_DIR);
    QDir().mkpath(screens);
    EXPECT_TRUE(shot.save(screens + QStringLiteral("/folder-window-single.png")));

    // The panel fills the window left of the scroll bar and shows the fixture's blue picture.
    const QRect panel = single->geometry();
    EXPECT_EQ(panel.left(), status->GetPanelRect().Left);
    EXPECT_EQ(panel.width(), status->GetPanelRect().Width);
    const QColor middle = shot.pixelColor(single->mapTo(window, single->rect().center()));
    EXPECT_LT(std::abs(middle.red() - 30) + std::abs(middle.green() - 120) + std::abs(middle.blue() - 220), 30)
        << middle.name().toStdString();
    EXPECT_FALSE(window->MScrollY()->isHidden());
}
