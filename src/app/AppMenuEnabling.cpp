// The application's share of every menu-enabling pass, and the File menu's label items.
#include "app/App.h"

#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPixmap>

#include "foundation/MacSysInfoMng.h"
#include "framework/MenuItem.h"
#include "platform/WindowOrder.h"
#include "commands/MenuAccessors.h"
#include "commands/MenuEnabling.h"
#include "viewers/ViewerMenus.h"
#include "commands/FileInfoService.h"

void App::Event_EnableMenuItems() {
    FileNew()->setEnabled(true);
    MAppPref()->setEnabled(true);
    FileNewPick()->setEnabled(true);
    FileQuit()->setEnabled(true);
    FilePaper()->setEnabled(true);

    MenuItem* fileInfo = FileInfo();
    fileInfo->setCheckable(true);
    fileInfo->setChecked(FileInfoService::Current()->IsVisible());

    EditClipBoard()->setEnabled(true);

    // Never shown: their commands are not offered from the menu bar.
    ViewCustomiseToolBar()->setVisible(false);
    MPicColorHSV()->setVisible(false);
    MPicFilter()->setVisible(false);
    MPicCITriangleTitle()->setVisible(false);
    MPicCIMotionBlur()->setVisible(false);

    ViewGoHome()->setEnabled(true);
    ViewGoFolder()->setEnabled(true);
    ViewPickupFolder()->setEnabled(true);
    ViewFavoriteFolder()->setEnabled(true);
    ViewDesktop()->setEnabled(true);
    ViewComputer()->setEnabled(true);
    ViewGoTrash()->setEnabled(true);
    SlidePrefe()->setEnabled(true);

    WindowShowAll()->setEnabled(WindowOrder::WindowCount() > 0);

    TavraViewersMng::CreateWindowMenu();
    TavraViewersMng::CreateFavoriteMenu();
    TavraViewersMng::CreateRecentMenu();

    OptionOpenTavraLib()->setEnabled(true);

    // The developer items show while Option (Alt) is down as the menu opens (read once per pass).
    MenuEnabling::SetDeveloperItemsVisible(MenuEnabling::OptionKeyDown());

    OptionOpenSandbox()->setEnabled(true);
    ShowMemWin()->setEnabled(true);
    ShowLog()->setEnabled(true);
    ShowCashView()->setEnabled(true);
    OptionTavraScript()->setEnabled(true);
}

void App::InitLabelMenu() {
    for (int32_t i = 1; i <= 7; ++i) {
        MenuItem* item = FileLabelItem(i);
        item->setText(MacSysInfoMng::MacSys_GetLabelStrAtIndex(i));
        // A filled circle of the label's colour on a transparent ground.
        QImage icon(16, 16, QImage::Format_ARGB32_Premultiplied);
        icon.fill(Qt::transparent);
        QPainter painter(&icon);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(MacSysInfoMng::MacSys_GetLabelColorAtIndex(i).ToQColor());
        painter.drawEllipse(QRectF(0, 0, 16, 16));
        painter.end();
        item->setIcon(QIcon(QPixmap::fromImage(icon)));
    }
}
