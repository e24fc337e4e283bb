#pragma once
// The plain folder window that shows a viewer until the tabbed folder window exists: the current
// page's name as its title, the folder's path and its item count. It has no main panel, so it
// reports no columns, rows or visible items. Main thread only.
#include "viewers/ViewerBaseWindow.h"

class QLabel;

class StandInViewerWindow : public ViewerBaseWindow {
    Q_OBJECT
public:
    explicit StandInViewerWindow(QWidget* parent = nullptr);

    QString PathText() const;
    QString CountText() const;

protected:
    void Event_ViewerStatusChanged(const ViewerWindowStatus& status) override;
    void Event_UpdateContents() override;

private:
    QLabel* m_path = nullptr;
    QLabel* m_count = nullptr;
};
