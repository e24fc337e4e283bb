#pragma once
// The delayed search of a folder window's search field: made at a change of the field's text, it
// keeps the viewer, the field and the text of that moment. When it runs (on the main thread, from
// the field's TaskWaitRun) it searches the field's current text in the viewer, but only when the
// field still holds the kept text, letter case aside: a task made for an earlier text, while the
// user typed on, searches nothing. A field or viewer that is gone searches nothing.
//
// Ownership: holds the viewer (strongly, until the task is released) and the field (weakly: a
// field deleted before the run makes the run do nothing).
// Threads: main thread only (it reads a widget). Failure: a failing search is the search
// function's to report; Task::Run logs anything that escapes.
#include "framework/Runtime.h"
#include <QLineEdit>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

#include "tasks/Task.h"

class ViewerInterface;

class TFolderViewerQueryUpdate : public Task, public RuntimeCounted<TFolderViewerQueryUpdate> {
public:
    using ViewerPtr = std::shared_ptr<ViewerInterface>;
    // What runs the search; ViewerOptionalFuncsInterface::ViewerOFI_Search unless a caller (a
    // test) gives another.
    using SearchFunction = std::function<void(const ViewerPtr& viewer, const QString& keyword)>;

    // Keeps the viewer, the field and the field's text now; a null search function means
    // ViewerOFI_Search.
    TFolderViewerQueryUpdate(ViewerPtr viewer, QLineEdit* field, SearchFunction search = nullptr);

    QString ClassName() const override { return QStringLiteral("TFolderViewerQueryUpdate"); }
    QString InitalText() const { return m_initalText; }

protected:
    // Searches as the header says; always answers nil.
    Variant RunTask(const Variant& input) override;

    QPointer<QLineEdit> ParamInput;
    ViewerPtr ParamVIF;

private:
    QString m_initalText;
    SearchFunction m_search;
};
