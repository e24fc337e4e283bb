/*
 * Polls the clock and the pointer from a repeating timer and asks for the name editor on the first
 * tick that finds either limit passed.
 */
#include "panels/PanelNameEditorChecker.h"

#include <cstdlib>

#include "framework/Clock.h"
#include "framework/InputState.h"
#include "viewers/ViewerInterface.h"
#include "viewers/ViewerOptionalFuncsInterface.h"

PanelNameEditorChecker::PanelNameEditorChecker(const std::shared_ptr<ViewerInterface>& viewer,
                                               const TavraFilePtr& file, QObject* parent)
    : QTimer(parent),
      m_viewer(viewer),
      m_file(file),
      m_pressAt(InputState::Current().PointerPosition()),
      m_startMicroseconds(Clock::Current().Microseconds()) {
    setInterval(kTickMs);
    setSingleShot(false);
    connect(this, &QTimer::timeout, this, &PanelNameEditorChecker::Event_Action);
    start();
}

void PanelNameEditorChecker::Event_Action() {
    if (m_fired) return;
    if (Clock::Current().Microseconds() - m_startMicroseconds > kDelayMicroseconds) {
        OpenEditor();
        return;
    }
    const QPoint now = InputState::Current().PointerPosition();
    // Each axis is tested by itself: 3 pixels away still counts as in place, 4 opens the editor.
    if (std::abs(now.x() - m_pressAt.x()) > kMovePixels || std::abs(now.y() - m_pressAt.y()) > kMovePixels)
        OpenEditor();
}

void PanelNameEditorChecker::OpenEditor() {
    // All state is settled before the call out, so a tick arriving during it does nothing. The
    // locals keep the viewer and file alive until it returns.
    stop();
    m_fired = true;
    const std::shared_ptr<ViewerInterface> viewer = m_viewer.lock();
    const TavraFilePtr file = std::move(m_file);
    m_viewer.reset();
    if (viewer && file) ViewerOptionalFuncsInterface::ViewerOFI_EditName(viewer, file, QString());
}
