// The picture window's view, selection and closing commands. They act on the selected tab's view
// state through the picture view and leave the window's controls to UpdateImgView / UpdateStatus.
#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>

#include "foundation/ModMessage.h"
#include "controls/KiriImgViewEdit.h"
#include "picturewindow/PVTPanel.h"
#include "picturewindow/PVTPref.h"
#include "picturewindow/PVTZoom.h"
#include "picturewindow/WinPVT.h"
#include "picturewindow/WinPVTCommands.h"

namespace WinPVTCommands {

namespace {

// Sets the view's scale and brings the window's controls into line.
void pvtViewSetScale(WinPVT& w, KiriImgViewEdit& view, double scale) {
    view.SetScale(scale);
    w.UpdateImgView(true);
}

}  // namespace

bool _ViewOrgsize_Action(WinPVT& w) {
    if (KiriImgViewEdit* view = w.ImgView()) pvtViewSetScale(w, *view, 1.0);
    return false;
}

bool _ViewSmall_Action(WinPVT& w) {
    if (KiriImgViewEdit* view = w.ImgView()) pvtViewSetScale(w, *view, PVTZoom::ZoomOut(view->Scale()));
    return false;
}

bool _ViewLarge_Action(WinPVT& w) {
    if (KiriImgViewEdit* view = w.ImgView()) pvtViewSetScale(w, *view, PVTZoom::ZoomIn(view->Scale()));
    return false;
}

bool _ViewReSize_Action(WinPVT& w) {
    KiriImgViewEdit* view = w.ImgView();
    if (!view) return false;
    view->SetScalAuto(1.0);
    w.UpdateImgView(true);
    return false;
}

bool _ViewInputSize_Action(WinPVT& w) {
    QPointer<KiriImgViewEdit> view = w.ImgView();
    if (!view) return false;
    const QString answer = ModMessage::Msg_GetUserInputValue(PVTZoom::TypedScaleDefaultText(view->Scale()),
                                                             QStringLiteral("表示倍率："), QStringLiteral("%"));
    // The view may have gone while the question was open.
    if (!view) return false;
    const std::optional<double> scale = PVTZoom::TypedScale(answer);
    if (!scale || *scale == view->Scale()) return false;
    pvtViewSetScale(w, *view, *scale);
    return false;
}

bool _EditSelectAll_Action(WinPVT& w) {
    KiriImgViewEdit* view = w.ImgView();
    if (!view) return false;
    view->SelectAll();
    w.UpdateImgView(true);
    return false;
}

bool _EditSelectNone_Action(WinPVT& w) {
    KiriImgViewEdit* view = w.ImgView();
    if (!view) return true;
    view->SelectNone();
    w.UpdateImgView(true);
    return true;
}

bool _EditCopy_Action(WinPVT& w) {
    KiriImgViewEdit* view = w.ImgView();
    PicturePtr picture = view ? view->SelectionImage() : nullptr;
    if (!picture && view) picture = view->Image();
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (picture && clipboard) {
        clipboard->setImage(picture->ToQImageWithAlpha());
        return false;
    }
    ModMessage::Msg_ShowMessage(QStringLiteral("画像をコピーできません。メモリが不足している可能性があります。"), QString(),
                                QStringLiteral("OK"), QString(), 2);
    return false;
}

bool _ViewToolbar_Action(WinPVT& w) {
    w.SetToolbarVisible(!w.ToolbarVisible());
    w.UpdateStatus();
    PVTPref::SetShouldUseToolbar(w.ToolbarVisible());
    return true;
}

bool _ViewGuide_Action(WinPVT& w) {
    const bool show = !PVTPref::ShouldShowGuide();
    PVTPref::SetShouldShowGuide(show);
    if (KiriImgViewEdit* view = w.ImgView()) view->SetShowGuideAlways(show);
    w.UpdateStatus();
    return true;
}

bool _WindowFullScreen_Action(WinPVT& w) {
    if (w.isFullScreen()) w.showNormal();
    else w.showFullScreen();
    return false;
}

bool _FileClose_Action(WinPVT& w) {
    PVTPanel* strip = w.Panel1();
    const int32_t count = strip ? strip->Count() : 0;
    if (count >= 2) {
        strip->CloseAtIndex(strip->SelectionIndex());
        strip->ArrangeTabs();
        return false;
    }
    if (count == 1) {
        strip->CloseAtIndex(strip->SelectionIndex());
        // A tab the user kept ("キャンセル", a refused save) keeps the window, so its question is
        // not asked a second time by the window's close check.
        if (strip->Count() != 0) return false;
    }
    w.close();
    return false;
}

bool _FileCloseAll_Action(WinPVT& w) {
    w.close();
    return true;
}

}  // namespace WinPVTCommands
