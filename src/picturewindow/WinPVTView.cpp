// The picture window's layout pass, its view write-back, and the tab-level operations.
#include <QLabel>
#include <QSlider>

#include <limits>

#include "foundation/ModMessage.h"
#include "model/TavraFile.h"
#include "controls/DefaultScrollBar.h"
#include "controls/KiriImgViewEdit.h"
#include "picturewindow/PVTItem.h"
#include "picturewindow/PVTPanel.h"
#include "picturewindow/PVTPref.h"
#include "picturewindow/WinPVT.h"
#include "commands/FileInfoService.h"

void WinPVT::UpdateStatus() {
    if (!m_built || !m_toolbar || !m_panel || !m_imgView || !m_sbx || !m_sby) return;
    followLocks();
    m_toolbar->setVisible(m_toolbarVisible);
    const int32_t stripHeight = !m_tabbarVisible ? 0 : (PVTPref::TabSize() == 0 ? 36 : 20);
    const int32_t stripTop = m_toolbarVisible ? m_toolbar->y() + m_toolbar->height() - 1 : -1;
    m_panel->setVisible(m_tabbarVisible);
    m_panel->setGeometry(m_panel->x(), stripTop, m_panel->width(), stripHeight);

    const int32_t windowHeight = ClientSize().height();
    const int32_t viewTop = stripTop + stripHeight;
    const int32_t barHeight = m_sbx->height();
    const int32_t viewHeight = windowHeight - viewTop - (!m_sbx->isHidden() ? barHeight : 0);
    m_imgView->setGeometry(m_imgView->x(), viewTop, m_imgView->width(), viewHeight);
    // The vertical bar lies in the view: its window top is the view's top.
    const int32_t barTop = viewTop;
    const int32_t barLength = windowHeight - barHeight - barTop + 1;
    m_sby->setGeometry(m_sby->x(), barTop - viewTop, m_sby->width(), barLength);
    // The horizontal bar stays on the view's bottom edge.
    m_sbx->move(m_sbx->x(), viewHeight - barHeight + 1);
    m_laidOutSize = ClientSize();

    UpdateImgView(true);
    m_panel->Redraw();
}

void WinPVT::UpdateImgView(bool redrawNow) {
    if (!m_imgView || !m_sbx || !m_sby || !m_slider || !m_scaleLabel) return;
    KiriImgViewEdit& view = *m_imgView;
    if (redrawNow) view.Redraw();

    // A bar that clamps its value while it is written to (a picture still on its way has no
    // range yet) must not take that value back into the view.
    m_writingBack = true;
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    // The value goes in while the range is the whole Int32 range, so the old range never clips it.
    m_sbx->setRange(kMin, kMax);
    m_sbx->setValue(view.ScrollX());
    m_sbx->setRange(view.ScrollXMinimum(), view.ScrollXMaximum());
    m_sby->setRange(kMin, kMax);
    m_sby->setValue(view.ScrollY());
    m_sby->setRange(view.ScrollYMinimum(), view.ScrollYMaximum());
    m_writingBack = false;

    // Disabled while set, so that its change handler does not take the value back into the view.
    m_slider->setEnabled(false);
    const double percent = view.Scale() * 100.0;
    const int32_t position = percent >= kMax ? kMax : (percent <= kMin ? kMin : static_cast<int32_t>(percent));
    m_slider->setValue(position);
    m_scaleLabel->setText(QStringLiteral("表示サイズ：") + QString::number(m_slider->value()) + QStringLiteral("%"));
    m_slider->setEnabled(true);

    if (m_crItem) {
        // A stand-in counts with the size of the picture it stands for.
        const QSize size = view.ImageSize();
        const QString info = view.Image() ? QString::number(size.width()) + QStringLiteral("*") +
                                                QString::number(size.height()) + QStringLiteral("px")
                                          : QStringLiteral("画像が見つかりません");
        const QString before = m_crItem->ItemInfo();
        if (before != info) {
            m_crItem->SetItemInfo(info);
            // A picture that changed (an edit put back) gives the title its new size.
            if (!before.isEmpty()) SetWindowTitle(m_crItem->WindowTitle());
        }
        if (m_panel) m_panel->Redraw();
    }
}

void WinPVT::HideTab() {
    m_tabbarVisible = false;
    UpdateStatus();
}

void WinPVT::ShowTab() {
    m_tabbarVisible = true;
    UpdateStatus();
}

bool WinPVT::CloseAllTabs() {
    if (!m_panel) return true;
    int32_t n = m_panel->Count();
    bool edited = false;
    for (int32_t i = 0; i < n && !edited; ++i) {
        const PVTItemPtr item = m_panel->GetItemAtIndex(i);
        edited = item && item->HasUnsavedEdits();
    }
    if (n >= 2) {
        const QString message = QStringLiteral("このウインドウでは現在") + QString::number(n) +
                                QStringLiteral("枚の画像を開いています。これらを全て閉じてよろしいですか？");
        const QString explanation = edited ? QStringLiteral("編集中の画像は保存するかどうか選択できます。")
                                           : QStringLiteral("編集中の画像はありません");
        if (!ModMessage::Msg_ShowMessage(message, explanation, QStringLiteral("閉じる"), QStringLiteral("キャンセル"), 2))
            return false;
    }
    while (n >= 1) {
        m_panel->CloseAtIndex(0);
        const int32_t m = m_panel->Count();
        if (m == n) return false;
        n = m;
    }
    return true;
}

void WinPVT::ShowInfo() {
    if (!m_panel) return;
    const PVTItemPtr item = m_panel->SelectedItem();
    if (!item) return;
    FileInfoService::Current()->SetTarget(std::make_shared<TavraFile>(item->FolderItem()));
}

bool WinPVT::SetControllRect(QWidget* control, const Coodinates::sRect& rect) {
    if (!control) return false;
    if (rect.Width <= 0 || rect.Height <= 0) {
        if (control->isHidden()) return false;
        control->setVisible(false);
        return true;
    }
    bool shown = false;
    if (control->isHidden()) {
        control->setVisible(true);
        shown = true;
    }
    // Positions are client-area coordinates; a control inside another is placed in its parent's.
    QWidget* parent = control->parentWidget();
    QWidget* client = m_surface ? m_surface.data() : this;
    const QPoint origin = parent && parent != client && client->isAncestorOf(parent) ? parent->mapTo(client, QPoint(0, 0))
                                                                                     : QPoint(0, 0);
    const QRect now(control->geometry().topLeft() + origin, control->size());
    if (now.left() == rect.Left && now.top() == rect.Top && now.width() == rect.Width && now.height() == rect.Height)
        return shown;
    control->setGeometry(rect.Left - origin.x(), rect.Top - origin.y(), rect.Width, rect.Height);
    return true;
}
