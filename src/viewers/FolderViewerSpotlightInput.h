#pragma once
// The folder window's search field. Once the window has handed over its viewer (SetInterface),
// every change of the text, typed or set, drops the pending search and starts a new one that
// runs 0.5 s later on the main thread (a TaskWaitRun with a TFolderViewerQueryUpdate and no task
// manager). A burst of typing thus leaves one search, half a second after the last change, for
// the text then in the field. Changes before a viewer is set start nothing, then or later.
//
// Ownership: a Qt widget; it keeps the viewer weakly (the window's controller outlives it), and
// the pending wait holds itself and its task until it fires or is stopped.
// Threads: main thread only. Failure: nothing is reported here; the search reports its own.
#include <QLineEdit>
#include <QString>

#include <memory>

#include "viewers/TFolderViewerQueryUpdate.h"

class TaskWaitRun;
class ViewerInterface;

class FolderViewerSpotlightInput : public QLineEdit {
    Q_OBJECT
public:
    // The delay between the last change and the search, in seconds.
    static constexpr double SearchDelaySeconds = 0.5;

    explicit FolderViewerSpotlightInput(QWidget* parent = nullptr);
    ~FolderViewerSpotlightInput() override;

    // The viewer to search in (null: changes are ignored again).
    void SetInterface(const std::shared_ptr<ViewerInterface>& viewer);
    std::shared_ptr<ViewerInterface> Interface() const { return VIF.lock(); }

    // What the searches run; ViewerOFI_Search when null (the default).
    void SetSearchFunction(TFolderViewerQueryUpdate::SearchFunction search) { m_search = std::move(search); }

    // The pending or last wait; null before the first change with a viewer.
    std::shared_ptr<TaskWaitRun> Waitor() const { return m_waitor; }

private:
    // The framework's TextChange: restarts the delayed search.
    void TextChange();

    std::weak_ptr<ViewerInterface> VIF;
    std::shared_ptr<TaskWaitRun> m_waitor;
    TFolderViewerQueryUpdate::SearchFunction m_search;
};
