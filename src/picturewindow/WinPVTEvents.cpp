// The picture window's own events: opening, resizing, keys, the pointer over the overlay bars,
// deactivation and the close request.
#include <QEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QMenuBar>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QTimer>

#include <algorithm>

#include "controls/DefaultScrollBar.h"
#include "controls/KiriImgViewEdit.h"
#include "picturewindow/PVTItem.h"
#include "picturewindow/PVTPanel.h"
#include "picturewindow/PVTPref.h"
#include "picturewindow/WinPVT.h"
#include "picturewindow/WinPVTMenus.h"

namespace {
constexpr char16_t kWinPVTLeftArrow = 28;
constexpr char16_t kWinPVTRightArrow = 29;
}  // namespace

void WinPVT::Open() {
    const int32_t width = PVTPref::DefaultWindowWidth();
    const int32_t height = PVTPref::DefaultWindowHeight();
    SetToolbarVisible(PVTPref::ShouldUseToolbar());
    if (m_imgView) {
        const bool guide = PVTPref::ShouldShowGuide();
        m_imgView->SetShowGuideAlways(guide);
        if (!guide) {
            m_imgView->GuideX = -1;
            m_imgView->GuideY = -1;
        }
    }
    resize(width, height);
    UpdateStatus();
    show();
}

// ---- Resizing ----

void WinPVT::placeSurface() {
    if (!m_surface) return;
    const int w = width();
    int barHeight = 0;
    if (m_menuBar && !m_menuBar->isHidden() && !m_menuBar->isWindow()) {
        // The height the window's layout gives its menu bar.
        int h = m_menuBar->heightForWidth(std::max(w, m_menuBar->minimumWidth()));
        if (h < 0) h = m_menuBar->sizeHint().height();
        barHeight = std::max(0, QLayout::closestAcceptableSize(m_menuBar, QSize(w, h)).height());
        const QRect bar(0, 0, w, barHeight);
        if (m_menuBar->geometry() != bar) m_menuBar->setGeometry(bar);
    }
    const QRect client(0, barHeight, w, std::max(0, height() - barHeight));
    if (m_surface->geometry() != client) m_surface->setGeometry(client);
}

bool WinPVT::followLocks() {
    placeSurface();
    const QSize now = ClientSize();
    if (!m_laidOutSize.isValid() || now == m_laidOutSize) {
        m_laidOutSize = now;
        return false;
    }
    const int dw = now.width() - m_laidOutSize.width();
    const int dh = now.height() - m_laidOutSize.height();
    m_laidOutSize = now;
    // A picture shown fitted is fitted again at the new size (asked before the view changes).
    const bool fitted = m_imgView && m_imgView->IsFitted(1.0);
    // Panel1: left, top, right. ImgView: all four. SBY: top, right, bottom. SBX: left, right,
    // bottom. The tool bar and its controls keep their places.
    if (m_panel) m_panel->setGeometry(m_panel->geometry().adjusted(0, 0, dw, 0));
    if (m_imgView) m_imgView->setGeometry(m_imgView->geometry().adjusted(0, 0, dw, dh));
    if (m_sby) m_sby->setGeometry(m_sby->geometry().adjusted(dw, 0, dw, dh));
    if (m_sbx) m_sbx->setGeometry(m_sbx->geometry().adjusted(0, dh, dw, dh));
    if (fitted) m_imgView->SetScalAuto(1.0);
    return true;
}

void WinPVT::resizeEvent(QResizeEvent* event) {
    EventProvideWindow::resizeEvent(event);
    followLocks();
    if (!m_built) return;
    Event_Resizing();
    // The end of a resize: the last step of a drag, once the steps stop coming. The size stored
    // then is the whole window's (menu bar included), the size Open gives a window.
    if (isVisible() && m_resizeEnd) m_resizeEnd->start();
}

void WinPVT::Event_Resizing() {
    if (m_panel) m_panel->ArrangeTabs();
    // Redraw without a context schedules the repaint; a live resize never paints at once.
    UpdateImgView(true);
}

void WinPVT::Event_Resized() {
    if (!isVisible()) return;
    if (m_panel) m_panel->ArrangeTabs();
    UpdateImgView(true);
    PVTPref::SetDefaultWindowWidth(width());
    PVTPref::SetDefaultWindowHeight(height());
}

// ---- Keys ----

bool WinPVT::Event_KeyDown(const QString& key) {
    if (!m_panel) return false;
    const int32_t n = m_panel->Count();
    const bool left = key.size() == 1 && key.at(0).unicode() == kWinPVTLeftArrow;
    const bool right = key.size() == 1 && key.at(0).unicode() == kWinPVTRightArrow;
    // One picture and no strip: the arrows have nothing to switch to and stop here; every other
    // key goes on to the menus.
    if (n == 1 && !m_tabbarVisible) return left || right;
    if (n <= 0) return false;
    const int32_t i = m_panel->SelectionIndex();
    if (left)
        m_panel->SelectAtIndex(i <= 0 ? n - 1 : i - 1);
    else if (right)
        m_panel->SelectAtIndex(i >= n - 1 ? 0 : i + 1);
    return false;
}

void WinPVT::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Save)) {
        // "画像を保存" is off for an edited picture whose file cannot be overwritten, so its shortcut
        // reaches the window: the save then says why it cannot overwrite instead of doing nothing.
        const WinPVTMenus::EnableState s = WinPVTMenus::ReadState(*this);
        if (s.shown && s.edited && s.saveableType && !s.saveable) {
            if (const PVTItemPtr item = CrItem()) item->SavePicture(nullptr);
            event->accept();
            return;
        }
    }
    QString key;
    switch (event->key()) {
    case Qt::Key_Left:
        key = QString(QChar(kWinPVTLeftArrow));
        break;
    case Qt::Key_Right:
        key = QString(QChar(kWinPVTRightArrow));
        break;
    case Qt::Key_Up:
        key = QString(QChar(char16_t(30)));
        break;
    case Qt::Key_Down:
        key = QString(QChar(char16_t(31)));
        break;
    default:
        key = event->text();
        break;
    }
    if (Event_KeyDown(key)) {
        event->accept();
        return;
    }
    EventProvideWindow::keyPressEvent(event);
}

// ---- Pointer and the overlay bars ----

void WinPVT::Event_MouseMove(int32_t x, int32_t y) {
    if (!m_sbx || !m_sby) return;
    const QSize client = ClientSize();
    const bool nearEdge = x > client.width() - 2 * m_sby->width() || y > client.height() - 2 * m_sbx->height();
    m_sbx->setVisible(nearEdge && m_sbx->isEnabled() && m_sbx->maximum() > 0);
    m_sby->setVisible(nearEdge && m_sby->isEnabled() && m_sby->maximum() > 0);
}

void WinPVT::Event_Deactivate() {
    if (m_sbx) m_sbx->setVisible(false);
    if (m_sby) m_sby->setVisible(false);
}

void WinPVT::Event_MouseExit() {
    if (m_sbx) m_sbx->setVisible(false);
    if (m_sby) m_sby->setVisible(false);
}

void WinPVT::watchMouse(QWidget* widget) {
    widget->setMouseTracking(true);
    if (widget != this) widget->installEventFilter(this);
    const QList<QWidget*> children = widget->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* child : children)
        if (!child->isWindow()) watchMouse(child);
}

void WinPVT::mouseMoveEvent(QMouseEvent* event) {
    const QPoint inWindow = event->position().toPoint();
    const QPoint at = m_surface ? m_surface->mapFrom(this, inWindow) : inWindow;
    Event_MouseMove(at.x(), at.y());
    EventProvideWindow::mouseMoveEvent(event);
}

void WinPVT::leaveEvent(QEvent* event) {
    Event_MouseExit();
    EventProvideWindow::leaveEvent(event);
}

void WinPVT::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange && !isActiveWindow()) Event_Deactivate();
    EventProvideWindow::changeEvent(event);
}

bool WinPVT::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize && watched == m_surface) {
        // The layout gave the client area a new size of its own accord (the menu bar's height
        // changed): the controls follow as for a resize of the window.
        if (followLocks() && m_built) Event_Resizing();
    } else if (event->type() == QEvent::MouseMove) {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && widget != this && widget->window() == this && m_surface &&
            (widget == m_surface || m_surface->isAncestorOf(widget))) {
            const auto* move = static_cast<QMouseEvent*>(event);
            const QPoint at = widget == m_surface ? move->position().toPoint()
                                                  : widget->mapTo(m_surface.data(), move->position().toPoint());
            Event_MouseMove(at.x(), at.y());
        }
    } else if (event->type() == QEvent::ChildAdded) {
        auto* added = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child());
        if (added && !added->isWindow()) watchMouse(added);
    }
    return EventProvideWindow::eventFilter(watched, event);
}

// ---- Closing ----

bool WinPVT::Event_CancelClose(bool /*appQuitting*/) {
    if (m_panel && m_panel->Count() >= 1) return !CloseAllTabs();
    return false;
}
