#pragma once
// The delayed opening of a viewer's selection, for spring-loaded folders: a drag that rests on a
// folder cell selects that folder alone and starts one of these. When it runs (on the main
// thread, from a TaskWaitRun without a task manager, or called by its holder) it opens whatever
// the viewer has selected at that moment, then redraws the viewer's window and main panel.
//
// Ownership: holds the viewer strongly until the task is released.
// Threads: main thread only (it opens windows and folders). Failure: opening reports its own
// problems (too many items, missing items); Task::Run logs anything that escapes.
#include "framework/Runtime.h"
#include <functional>
#include <memory>

#include "tasks/Task.h"

class ViewerInterface;

class TOpenSelection : public Task, public RuntimeCounted<TOpenSelection> {
public:
    using ViewerPtr = std::shared_ptr<ViewerInterface>;
    // What opens the selection; ViewerOptionalFuncsInterface::ViewerOFI_Open unless a caller (a
    // test) gives another.
    using OpenFunction = std::function<void(const ViewerPtr& viewer)>;

    explicit TOpenSelection(ViewerPtr viewer, OpenFunction open = nullptr);

    QString ClassName() const override { return QStringLiteral("TOpenSelection"); }

protected:
    // Opens the selection and redraws as the header says; nothing without a viewer. Always nil.
    Variant RunTask(const Variant& input) override;

private:
    ViewerPtr VIF;
    OpenFunction m_open;
};
