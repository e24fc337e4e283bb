#pragma once
// The surface that fills a folder window and holds its direct controls. The window is a
// ViewerBaseWindow and cannot also be an EventProvideWindow, so this surface takes that role: a
// press on the window's bare background focuses the grid, and the wheel anywhere in the window
// reaches the window's wheel handler (in window coordinates, whole lines). Main thread only.
#include <QPointer>

#include "controls/EventProvideWindow.h"

class WinTabFolderView;

class WinTabFolderViewSurface : public EventProvideWindow {
    Q_OBJECT
public:
    explicit WinTabFolderViewSurface(WinTabFolderView* window);
    ~WinTabFolderViewSurface() override;

protected:
    bool MouseWheel(int32_t x, int32_t y, int32_t deltaX, int32_t deltaY) override;

private:
    QPointer<WinTabFolderView> m_window;
};
