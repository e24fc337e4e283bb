#include "folderwindow/WinTabFolderViewSurface.h"

#include "folderwindow/WinTabFolderView.h"

WinTabFolderViewSurface::WinTabFolderViewSurface(WinTabFolderView* window)
    : EventProvideWindow(window), m_window(window) {
    setObjectName(QStringLiteral("Surface"));
}

WinTabFolderViewSurface::~WinTabFolderViewSurface() = default;

bool WinTabFolderViewSurface::MouseWheel(int32_t x, int32_t y, int32_t deltaX, int32_t deltaY) {
    if (!m_window) return false;
    // The surface lies at the window's origin, so its coordinates are the window's.
    return m_window->Event_MouseWheel(x, y, deltaX, deltaY);
}
