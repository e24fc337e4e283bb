/*
 * Ties a top-level window to its folder viewer and carries news both ways. The viewer's requests
 * and status changes come in through public methods that pass them to overridable events, whose
 * base versions do nothing or answer no. Moves and resizes go the other way, into the status
 * object shared with the viewer. Build comes first, then Init binds the viewer and makes the
 * updater; closing releases both, and frame changes after that are ignored.
 */
#include "viewers/ViewerBaseWindow.h"

#include <QLayout>

#include <QCloseEvent>
#include <QMoveEvent>
#include <QResizeEvent>
#include <QTimer>

#include "framework/Hook.h"
#include "viewers/FolderViewerMng.h"
#include "viewers/ViewerContentsUpdater.h"
#include "viewers/ViewerInterface.h"
#include "viewers/ViewerOFIMenu.h"

namespace {
// How long after the last resize step the resize counts as ended.
constexpr int kBaseWindowResizeEndMs = 150;
}  // namespace

ViewerBaseWindow::ViewerBaseWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setAttribute(Qt::WA_DeleteOnClose);
    m_resizeEnd = new QTimer(this);
    m_resizeEnd->setSingleShot(true);
    m_resizeEnd->setInterval(kBaseWindowResizeEndMs);
    // Reached only when the single-shot timer runs out, which each further resize step puts off.
    connect(m_resizeEnd, &QTimer::timeout, this, [this] { RecordSize(true); });
}

ViewerBaseWindow::~ViewerBaseWindow() = default;

void ViewerBaseWindow::Build() {
    if (m_built) return;
    // Set before the hooks run, so a hook that calls Build again does not start a second round.
    m_built = true;
    Layout();
    CreateControls();
    AddMenuHandlers();
}

void ViewerBaseWindow::Layout() {}
void ViewerBaseWindow::CreateControls() {}
void ViewerBaseWindow::AddMenuHandlers() {}

void ViewerBaseWindow::Init(const std::shared_ptr<ViewerInterface>& viewer) {
    m_viewer = viewer;
    // A second binding replaces the updater: the old one would keep the old viewer alive.
    delete m_updater.data();
    // Made before Event_ViewerOpen, so a subclass can already use Updater() in that event. The
    // window is its parent and deletes it if closing has not done so.
    m_updater = new ViewerContentsUpdater(viewer, this);
    m_updater->ShouldSkipNonImg = FolderViewerMng::ShouldSkipViewNonImgThumb();
    connect(m_updater.data(), &ViewerContentsUpdater::PreviewsLanded, this, [this] { Event_PreviewsLanded(); });
    if (viewer) Event_ViewerOpen(*viewer);
}

Coodinates::sSize ViewerBaseWindow::RequestViewCount() {
    Coodinates::sSize size;
    // On a false answer, whatever the event wrote into size is dropped and an empty size goes
    // back.
    if (!Event_RequestViewCount(size)) return {};
    return size;
}

Coodinates::sRange ViewerBaseWindow::RequestViewRange() {
    Coodinates::sRange range;
    if (!Event_RequestViewRange(range)) return {};
    return range;
}

void ViewerBaseWindow::ViewerStatusChanged(const ViewerWindowStatusPtr& status) {
    // A null status skips only the event; the window is still shown and the updater's period still
    // set.
    if (status) Event_ViewerStatusChanged(*status);
    if (!isVisible()) show();
    if (m_updater) m_updater->SetPeriod(1);
}

void ViewerBaseWindow::ViewerRedrawRequired(const ViewerWindowStatusPtr& status) {
    if (status) Event_ViewerRedrawRequired(*status);
}

ViewerContentsUpdater* ViewerBaseWindow::Updater() const { return m_updater.data(); }

void ViewerBaseWindow::ForeceUpdateContents() {
    if (m_updater) m_updater->ForceUpdateNext = true;
}

void ViewerBaseWindow::EnableMenuItems() {
    if (m_viewer) ViewerOptionalFuncsInterface::ViewerOFI_SetMenu(m_viewer);
}

void ViewerBaseWindow::Event_ViewerOpen(ViewerInterface&) {}
void ViewerBaseWindow::Event_PreviewsLanded() {}
bool ViewerBaseWindow::Event_RequestViewCount(Coodinates::sSize&) { return false; }
bool ViewerBaseWindow::Event_RequestViewRange(Coodinates::sRange&) { return false; }
void ViewerBaseWindow::Event_ViewerStatusChanged(const ViewerWindowStatus&) {}
void ViewerBaseWindow::Event_ViewerRedrawRequired(const ViewerWindowStatus&) {}
KiriImgEditor* ViewerBaseWindow::Event_RequestViewEditor() { return nullptr; }

void ViewerBaseWindow::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    // A subclass or Qt may refuse the close, and then viewer and updater must stay as they are. A
    // second close event after an accepted one stops here too.
    if (!event->isAccepted() || m_closed) return;
    m_closed = true;
    m_resizeEnd->stop();
    // Marked closed before the viewer's Close, which then finds the window closed and asks no
    // second close of it.
    std::shared_ptr<ViewerInterface> viewer = std::move(m_viewer);
    // The local pointer keeps the viewer alive through its own Close, while m_viewer is already
    // empty for anything that Close calls back on this window.
    if (viewer) viewer->Close();
    if (ViewerContentsUpdater* updater = m_updater.data()) {
        updater->SetPeriod(0);
        m_updater = nullptr;
        // Deleted later rather than here, because the close may have been set off from within one
        // of the updater's own calls.
        updater->deleteLater();
    }
}

// ---- Frame.

// Left and top as the window's client area lies (geometry, not the frame), so that restoring it
// with setGeometry puts the window back where it was.
void ViewerBaseWindow::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    if (!m_viewer || m_closed) return;
    const ViewerWindowStatusPtr state = m_viewer->Status();
    state->ContainerLeft = geometry().x();
    // The state's top lies below the menu bar: with the client area at y 100 and a bar 24 high,
    // 124 is stored.
    state->ContainerTop = geometry().y() + MenuBarInset();
}

void ViewerBaseWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (!m_viewer || m_closed) return;
    const ViewerWindowStatusPtr state = m_viewer->Status();
    // The window taking the size its state holds (the refresh, or showing) is no user's resize.
    if (state->ContainerWidth == width() && state->ContainerHeight == height() - MenuBarInset())
        return;
    RecordSize(false);
}

void ViewerBaseWindow::RecordSize(bool resizeEnded) {
    if (!m_viewer || m_closed) return;
    // A copy, so that the viewer outlives Redraw even if the window lets go of it meanwhile.
    const std::shared_ptr<ViewerInterface> viewer = m_viewer;
    const ViewerWindowStatusPtr state = viewer->Status();
    state->ContainerWidth = width();
    state->ContainerHeight = height() - MenuBarInset();
    // Starting a running timer begins its interval anew: steps at 0, 100 and 200 ms give a single
    // end at about 350 ms. The end itself must not start it, or it would repeat for ever.
    if (!resizeEnded) m_resizeEnd->start();
    viewer->Redraw(resizeEnded);
}

int ViewerBaseWindow::MenuBarInset() const {
    const QLayout* frame = layout();
    const QWidget* bar = frame ? frame->menuBar() : nullptr;
    if (!bar || bar->isHidden()) return 0;
    // A bar that wraps in a narrow window grows taller, so the height for the present width is
    // preferred; the size hint serves when the bar gives no such height.
    const int forWidth = bar->heightForWidth(width());
    return forWidth > 0 ? forWidth : bar->sizeHint().height();
}

// ---- Factory.

namespace ViewerWindowFactory {
namespace {
// Created at first use, so a factory can be installed at any point of start-up, whatever the order
// in which static objects are made.
Hook<Factory>& viewerWindowFactorySlot() {
    static Hook<Factory> factory;
    return factory;
}
}  // namespace

ViewerBaseWindow* MakeWindow() {
    const Factory& factory = viewerWindowFactorySlot().Get();
    ViewerBaseWindow* window = factory ? factory() : new ViewerBaseWindow();
    // The hooks are virtual and would not reach a subclass from the base constructor, so they run
    // here on the finished object. A factory may answer null, which is passed on to the caller.
    if (window) window->Build();
    return window;
}

Factory Install(Factory factory) {
    return viewerWindowFactorySlot().Set(std::move(factory));
}
}  // namespace ViewerWindowFactory
