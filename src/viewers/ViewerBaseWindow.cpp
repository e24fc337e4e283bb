#include "viewers/ViewerBaseWindow.h"

#include <QCloseEvent>
#include <QTimer>

#include "viewers/StandInViewerWindow.h"
#include "viewers/ViewerInterface.h"

ViewerBaseWindow::ViewerBaseWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setAttribute(Qt::WA_DeleteOnClose);
}

ViewerBaseWindow::~ViewerBaseWindow() = default;

void ViewerBaseWindow::Init(const std::shared_ptr<ViewerInterface>& viewer) {
    m_viewer = viewer;
    if (!m_contentsUpdater) {
        m_contentsUpdater = new QTimer(this);
        m_contentsUpdater->setSingleShot(true);
        connect(m_contentsUpdater, &QTimer::timeout, this, [this] {
            if (!m_closed) Event_UpdateContents();
        });
    }
    if (viewer) Event_ViewerOpen(*viewer);
}

Coodinates::sSize ViewerBaseWindow::RequestViewCount() {
    Coodinates::sSize size;
    if (!Event_RequestViewCount(size)) return {};
    return size;
}

Coodinates::sRange ViewerBaseWindow::RequestViewRange() {
    Coodinates::sRange range;
    if (!Event_RequestViewRange(range)) return {};
    return range;
}

void ViewerBaseWindow::ViewerStatusChanged(const ViewerWindowStatusPtr& status) {
    if (status) Event_ViewerStatusChanged(*status);
    if (!isVisible()) show();
    if (m_contentsUpdater) m_contentsUpdater->start(1);
}

void ViewerBaseWindow::ViewerRedrawRequired(const ViewerWindowStatusPtr& status) {
    if (status) Event_ViewerRedrawRequired(*status);
}

void ViewerBaseWindow::Event_ViewerOpen(ViewerInterface&) {}
bool ViewerBaseWindow::Event_RequestViewCount(Coodinates::sSize&) { return false; }
bool ViewerBaseWindow::Event_RequestViewRange(Coodinates::sRange&) { return false; }
void ViewerBaseWindow::Event_ViewerStatusChanged(const ViewerWindowStatus&) {}
void ViewerBaseWindow::Event_ViewerRedrawRequired(const ViewerWindowStatus&) {}
void ViewerBaseWindow::Event_UpdateContents() {}

void ViewerBaseWindow::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    if (!event->isAccepted() || m_closed) return;
    m_closed = true;
    if (m_contentsUpdater) m_contentsUpdater->stop();
    // Dropped before the viewer's Close, which finds the window closed and leaves it alone.
    std::shared_ptr<ViewerInterface> viewer = std::move(m_viewer);
    if (viewer) viewer->Close();
}

namespace ViewerWindowFactory {
namespace {
Factory& viewerWindowFactorySlot() {
    static Factory factory;
    return factory;
}
}  // namespace

ViewerBaseWindow* MakeWindow() {
    const Factory& factory = viewerWindowFactorySlot();
    if (factory) return factory();
    return new StandInViewerWindow();
}

Factory Install(Factory factory) {
    Factory previous = std::move(viewerWindowFactorySlot());
    viewerWindowFactorySlot() = std::move(factory);
    return previous;
}
}  // namespace ViewerWindowFactory
