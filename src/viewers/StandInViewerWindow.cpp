/*
 * Shows a viewer's folder as two labels, path and item count, under the page's name as title. The
 * frame is applied as soon as the status changes, while the texts wait for the contents event,
 * which asks the viewer for its page and folder afresh.
 */
#include "viewers/StandInViewerWindow.h"

#include <QLabel>
#include <QVBoxLayout>

#include "viewers/ViewerInterface.h"

StandInViewerWindow::StandInViewerWindow(QWidget* parent) : ViewerBaseWindow(parent) {
    auto* layout = new QVBoxLayout(this);
    m_path = new QLabel(this);
    m_path->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_count = new QLabel(this);
    layout->addWidget(m_path);
    layout->addWidget(m_count);
    layout->addStretch(1);
}

QString StandInViewerWindow::PathText() const { return m_path->text(); }
QString StandInViewerWindow::CountText() const { return m_count->text(); }

void StandInViewerWindow::Event_ViewerStatusChanged(const ViewerWindowStatus& status) {
    // The frame now; the contents (which list the folder) when the updater fires.
    if (status.ContainerLeft >= 0 && status.ContainerTop >= 0) move(status.ContainerLeft, status.ContainerTop);
    // The size is applied even when a negative left or top, such as -1, left the position alone.
    resize(status.ContainerWidth, status.ContainerHeight);
}

void StandInViewerWindow::Event_UpdateContents() {
    const std::shared_ptr<ViewerInterface> viewer = Viewer();
    // Before Init, and again after closing, there is no viewer; the labels then keep their last
    // texts.
    if (!viewer) return;
    const ViewerStatusPtr page = viewer->Status()->GetStatus();
    const TavraFolderPtr folder = viewer->Folder();
    setWindowTitle(page && page->Folder ? ViewerStatusStack::PageName(*page) : QString());
    m_path->setText(folder->GetFolderItem().NativePath());
    m_count->setText(QStringLiteral("%1 項目").arg(folder->Count()));
}
