#include "picturewindow/PVTWinDragIcon.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDrag>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QWindow>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

// The folder tab bar decides once for the program whether windows can follow the pointer.
#include "controls/KiriTabBar.h"
#include "controls/KiriTabDragging.h"
#include "controls/KiriTabItem.h"
#include "foundation/LogMng.h"
#include "foundation/ZuExWinMng.h"
#include "framework/Hook.h"
#include "framework/InputState.h"
#include "picturewindow/PVTDB.h"
#include "picturewindow/PVTItem.h"
#include "picturewindow/PVTPanel.h"
#include "picturewindow/PVTPref.h"
#include "picturewindow/PVTStrip.h"
#include "platform/WindowOrder.h"

namespace {
const QString kDragIconSender = QStringLiteral("PVTWinDragIcon");

QPointer<PVTWinDragIcon>& openDragIconWindow() {
    static QPointer<PVTWinDragIcon> window;
    return window;
}

// The top-level window a strip belongs to: its picture window's widget, else its own window.
QWidget* windowOfDragTarget(PVTPanel* panel) {
    PVTWindow* owner = panel->StripWindow();
    QWidget* w = owner ? owner->Widget() : nullptr;
    return w ? w : panel->window();
}

Hook<std::function<void(QDrag&)>>& dragIconSystemRunner() {
    static Hook<std::function<void(QDrag&)>> runner;
    return runner;
}

bool dragRectHolds(const QRect& r, int32_t x, int32_t y) {
    // Edges included on all four sides: x = left + width still counts.
    return r.left() <= x && x <= r.left() + r.width() && r.top() <= y && y <= r.top() + r.height();
}
}  // namespace

PVTWinDragIcon* PVTWinDragIcon::Get() {
    QPointer<PVTWinDragIcon>& window = openDragIconWindow();
    if (!window) window = new PVTWinDragIcon;
    return window;
}

PVTWinDragIcon* PVTWinDragIcon::Current() { return openDragIconWindow().data(); }

void PVTWinDragIcon::Install() {
    PVTItem::SetIconWindowHook(
        [](const PVTItemPtr& item, int32_t x, int32_t y) { PVTWinDragIcon::ShowFor(item, x, y); });
}

void PVTWinDragIcon::ShowFor(const PVTItemPtr& item, int32_t localX, int32_t localY) {
    if (!item) return;
    QPointer<PVTWinDragIcon> window = Get();
    window->SetItem(item, localX, localY);
    // The first tick may already have ended the drag (the button went up before it began).
    if (window && window->IsDragging() && !window->isVisible()) window->show();
}

PVTWinDragIcon::PVTWinDragIcon()
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus |
                           Qt::WindowStaysOnTopHint | Qt::WindowTransparentForInput) {
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowTitle(QStringLiteral("Image"));
    m_timer.setInterval(kTickMilliseconds);
    connect(&m_timer, &QTimer::timeout, this, &PVTWinDragIcon::TimerWinMover_Action);
    Event_Open();
}

PVTWinDragIcon::~PVTWinDragIcon() {
    m_timer.stop();
    if (openDragIconWindow() == this) openDragIconWindow() = nullptr;
}

void PVTWinDragIcon::Event_Open() {
    // One pixel less than the strip of that tab size (36 or 20).
    resize(kWidth, PVTPref::TabSize() != 0 ? kHeightSmall : kHeightLarge);
}

void PVTWinDragIcon::SetItem(const PVTItemPtr& item, int32_t localX, int32_t localY) {
    if (!item) return;
    if (m_item) {
        LogMng::AddToLog(kDragIconSender, QStringLiteral("SetItem refused: a tab is already being dragged"));
        return;
    }
    // The tab size may have changed since an idle window was made.
    Event_Open();
    // Drawn as its strip draws it (and kept there); a tab in no strip is drawn once.
    PVTPanel* holder = dynamic_cast<PVTPanel*>(item->Panel());
    PVTTabDrawer ownDrawer;
    m_imgBG = (holder ? holder->TabDrawer() : ownDrawer).Draw(item, true);
    m_shown = m_imgBG ? m_imgBG->ToQImageWithAlpha() : QImage();
    // The first picture sits one pixel further left than the repaints that follow.
    m_imageOffset = QPoint(-5, -1);
    update();
    m_item = item;
    // Read before the strip lets the item go.
    m_holderPanel = dynamic_cast<PVTPanel*>(item->Panel());
    LocalMouseX = localX;
    LocalMouseY = localY;
    if (m_holderPanel) m_holderPanel->ItemDraggingStarted();
    if (!KiriTabDragging::CanFollowPointer()) {
        carryInSystemDrag();
        return;
    }
    OnAction();
    if (m_item) m_timer.start();
}

void PVTWinDragIcon::TimerWinMover_Action() { OnAction(); }

void PVTWinDragIcon::OnAction() {
    if (!m_item) {
        m_timer.stop();
        return;
    }
    const InputState& input = InputState::Current();
    const QPoint pointer = input.PointerPosition();
    const QPoint topLeft(pointer.x() - LocalMouseX, pointer.y() - LocalMouseY);
    if (pos() != topLeft) move(topLeft);
    trackTarget(GetPanelAtPoint(pointer.x(), pointer.y()), topLeft);
    if (!input.MouseDown()) {
        m_timer.stop();
        Release();
    }
}

void PVTWinDragIcon::trackTarget(PVTPanel* panel, const QPoint& windowTopLeft) {
    PVTPanel* previous = m_targetPanel.data();
    if (previous && previous != panel) previous->ItemDraggingExit();
    if (panel && panel != previous) panel->ItemDraggingEnter();
    m_targetPanel = panel;
    // The drag window's top-left corner in the strip's own coordinates.
    if (panel) {
        const QPoint local = panel->mapFromGlobal(windowTopLeft);
        panel->ItemDraggingMove(local.x(), local.y());
    }
}

PVTPanel* PVTWinDragIcon::GetPanelAtPoint(int32_t x, int32_t y) const {
    struct Candidate {
        QWidget* window;
        PVTPanel* panel;
    };
    std::vector<Candidate> candidates;
    for (int32_t i = 0, n = PVTDB::PVTDB_CountPanel(); i < n; ++i) {
        auto* panel = dynamic_cast<PVTPanel*>(PVTDB::PVTDB_GetPanelAtIndex(i));
        if (!panel || panel->IsClosed()) continue;
        QWidget* w = windowOfDragTarget(panel);
        if (!w || w == this || !w->isVisible()) continue;
        candidates.push_back({w, panel});
    }
    if (candidates.empty()) return nullptr;
    // Front-most first by activation; windows the order does not know follow in the order their
    // strips opened.
    const std::vector<QWidget*> order = WindowOrder::Windows();
    for (QWidget* w : order)
        for (const Candidate& c : candidates)
            if (c.window == w && dragRectHolds(c.window->geometry(), x, y)) return c.panel;
    for (const Candidate& c : candidates) {
        if (std::find(order.begin(), order.end(), c.window) != order.end()) continue;
        if (dragRectHolds(c.window->geometry(), x, y)) return c.panel;
    }
    return nullptr;
}

void PVTWinDragIcon::Release() {
    if (!m_item) {
        hide();
        return;
    }
    endDrag();
    close();
}

void PVTWinDragIcon::endDrag() {
    m_timer.stop();
    const PVTItemPtr item = std::exchange(m_item, nullptr);
    if (!item) return;
    const QPoint pointer = InputState::Current().PointerPosition();
    if (PVTPanel* target = m_targetPanel.data(); target && !target->IsClosed()) {
        target->ItemDraggingDrop(item, target->mapFromGlobal(pos()).x());
    } else {
        dropIntoNewWindow(item, pointer);
    }
    m_targetPanel = nullptr;
    // The tab lives in its new strip before the source strip may close its window.
    if (QPointer<PVTPanel> holder = std::exchange(m_holderPanel, nullptr)) holder->ItemDraggingEnd();
    // The next drag makes a fresh window.
    if (openDragIconWindow() == this) openDragIconWindow() = nullptr;
}

QRect PVTWinDragIcon::KeptOnScreen(const QRect& client, const QMargins& frame, const QRect& available) {
    QRect outer = client.marginsAdded(frame);
    if (outer.right() > available.right()) outer.moveRight(available.right());
    if (outer.bottom() > available.bottom()) outer.moveBottom(available.bottom());
    if (outer.left() < available.left()) outer.moveLeft(available.left());
    if (outer.top() < available.top()) outer.moveTop(available.top());
    return outer.marginsRemoved(frame);
}

void PVTWinDragIcon::dropIntoNewWindow(const PVTItemPtr& item, const QPoint& pointer) {
    PVTWindow* window = PVTDB::PVTDB_OpenNewPVTWin();
    PVTStrip* strip = window ? window->Strip() : nullptr;
    if (!strip) {
        // No window could be made: the tab goes back where it came from rather than vanish.
        LogMng::AddToLogAsErr(kDragIconSender, QStringLiteral("No picture window for a torn-off tab"));
        if (PVTPanel* holder = m_holderPanel.data(); holder && !holder->IsClosed()) {
            holder->ItemDraggingDrop(item);
        } else if (PVTDB::PVTDB_CountPanel() > 0) {
            if (PVTStrip* any = PVTDB::PVTDB_GetPanelAtIndex(PVTDB::PVTDB_CountPanel() - 1)) any->AddItem(item);
        }
        return;
    }
    if (QWidget* w = window->Widget()) {
        const int32_t left = int32_t(std::max(double(kNewWindowMinLeft), pointer.x() - w->width() / 2.0));
        const int32_t top = int32_t(std::max(double(kNewWindowMinTop), pointer.y() - w->height() / 2.0));
        QRect place(QPoint(left, top), w->size());
        if (const QScreen* screen = QGuiApplication::screenAt(pointer)) {
            // The new window's frame is not known before it shows: the source window's stands in.
            QMargins frame;
            if (PVTPanel* holder = m_holderPanel.data()) {
                const QWidget* source = windowOfDragTarget(holder);
                const QRect outer = source->frameGeometry(), inner = source->geometry();
                frame = QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                                 outer.bottom() - inner.bottom());
            }
            place = KeptOnScreen(place, frame, screen->availableGeometry());
        }
        w->setGeometry(place);
        ZuExWinMng::AppearWindow(w);
    }
    window->ShowWindow();
    strip->AddItem(item);
}

// ---- The system-drag form ----

// While a system drag carries a tab: watches the drag events the windows get (before any widget
// sees them) and turns those over picture windows into the strips' ItemDragging* calls, taking
// the drop there. Only this drag's own data (its token) counts.
class PVTCarriedTabFilter : public QObject {
public:
    static constexpr const char* kMimeType = "application/x-tavra-picture-tab";

    PVTCarriedTabFilter(PVTWinDragIcon* icon, QByteArray token) : m_icon(icon), m_token(std::move(token)) {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~PVTCarriedTabFilter() override { QCoreApplication::instance()->removeEventFilter(this); }
    bool Dropped() const { return m_dropped; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (!watched->isWindowType()) return false;
        if (type == QEvent::DragLeave) {
            if (m_icon->m_targetPanel && panelOfWindow(static_cast<QWindow*>(watched)) == m_icon->m_targetPanel)
                m_icon->trackTarget(nullptr, m_icon->pos());
            return false;
        }
        if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop) return false;
        auto* drop = static_cast<QDropEvent*>(event);
        const QMimeData* data = drop->mimeData();
        const QString mime = QString::fromLatin1(kMimeType);
        if (!data || !data->hasFormat(mime) || data->data(mime) != m_token) return false;
        auto* window = static_cast<QWindow*>(watched);
        PVTPanel* panel = panelOfWindow(window);
        const QPoint topLeft = window->mapToGlobal(drop->position().toPoint()) - m_icon->LocalMouse();
        m_icon->move(topLeft);
        m_icon->trackTarget(panel, topLeft);
        if (!panel) return false;
        drop->setDropAction(Qt::MoveAction);
        drop->accept();
        if (type == QEvent::Drop) m_dropped = true;
        return true;
    }

private:
    PVTPanel* panelOfWindow(const QWindow* window) const {
        for (int32_t i = 0, n = PVTDB::PVTDB_CountPanel(); i < n; ++i) {
            auto* panel = dynamic_cast<PVTPanel*>(PVTDB::PVTDB_GetPanelAtIndex(i));
            if (!panel || panel->IsClosed()) continue;
            QWidget* w = windowOfDragTarget(panel);
            if (w && w->windowHandle() == window) return panel;
        }
        return nullptr;
    }

    PVTWinDragIcon* m_icon;
    QByteArray m_token;
    bool m_dropped = false;
};

std::function<void(QDrag&)> PVTWinDragIcon::SetSystemDragRunnerForTesting(std::function<void(QDrag&)> runner) {
    return dragIconSystemRunner().Set(std::move(runner));
}

QString PVTWinDragIcon::SystemDragMimeType() { return QString::fromLatin1(PVTCarriedTabFilter::kMimeType); }

void PVTWinDragIcon::carryInSystemDrag() {
    static int serial = 0;
    const QByteArray token = QByteArray::number(QCoreApplication::applicationPid()) + ':' + QByteArray::number(++serial);
    QPointer<PVTWinDragIcon> self(this);
    bool dropped = false;
    {
        PVTCarriedTabFilter filter(this, token);
        auto* data = new QMimeData;
        data->setData(SystemDragMimeType(), token);
        auto* drag = new QDrag(this);
        drag->setMimeData(data);
        if (!m_shown.isNull()) {
            drag->setPixmap(QPixmap::fromImage(m_shown));
            drag->setHotSpot(LocalMouse());
        }
        if (const auto runner = dragIconSystemRunner().Get()) {
            runner(*drag);
            drag->deleteLater();
        } else {
            // Qt's drag manager deletes the drag object when the drag ends.
            drag->exec(Qt::MoveAction);
        }
        dropped = filter.Dropped();
    }
    if (!self) return;
    // Let go over anything but a picture window: the tab opens in a window of its own.
    if (!dropped) trackTarget(nullptr, pos());
    Release();
}

void PVTWinDragIcon::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    if (!m_shown.isNull()) painter.drawImage(m_imageOffset, m_shown);
    m_imageOffset = QPoint(-4, -1);
}

void PVTWinDragIcon::closeEvent(QCloseEvent* event) {
    // Closed from outside in the middle of a drag: the tab still lands somewhere.
    endDrag();
    if (openDragIconWindow() == this) openDragIconWindow() = nullptr;
    QWidget::closeEvent(event);
}
