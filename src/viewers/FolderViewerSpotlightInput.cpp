/*
 * Turns the field's text changes into delayed searches, each change replacing the wait, with its
 * task, that the previous one left.
 */
#include "viewers/FolderViewerSpotlightInput.h"

#include "tasks/TaskWaitRun.h"
#include "viewers/ViewerInterface.h"

FolderViewerSpotlightInput::FolderViewerSpotlightInput(QWidget* parent) : QLineEdit(parent) {
    connect(this, &QLineEdit::textChanged, this, &FolderViewerSpotlightInput::TextChange);
}

FolderViewerSpotlightInput::~FolderViewerSpotlightInput() = default;

void FolderViewerSpotlightInput::SetInterface(const std::shared_ptr<ViewerInterface>& viewer) { VIF = viewer; }

void FolderViewerSpotlightInput::TextChange() {
    const std::shared_ptr<ViewerInterface> viewer = VIF.lock();
    // Leaves before the old wait is touched, so a viewer that is gone neither stops a pending
    // search nor starts one.
    if (!viewer) return;
    // A wait that has already fired ignores the stop; one still waiting drops its task unrun.
    if (m_waitor) m_waitor->Stop();
    auto task = std::make_shared<TFolderViewerQueryUpdate>(viewer, this, m_search);
    m_waitor = TaskWaitRun::Create(SearchDelaySeconds, std::move(task));
}
