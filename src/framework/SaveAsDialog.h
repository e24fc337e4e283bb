#pragma once
// The framework's save dialog: a title, a prompt, the folder it opens in and the name it
// suggests; ShowModal answers the file the user chose (which need not exist) or the null item
// when the user cancelled.
//
// It is Qt's own file dialog (not the desktop's, so the prompt always shows): application-modal,
// in save mode, the prompt as the label of the name field. Qt's file dialog asks before it
// replaces an existing file.
//
// Scriptable: a responder installed by a test (or a headless run) answers in place of the dialog,
// with what the dialog would have shown; no widget is made then.
//
// Threads: main thread only (a worker hands the call to the main thread and waits for it).
// Without a widget application nothing can be shown: ShowModal answers the null item.
#include <QString>

#include <functional>

#include "framework/FolderItem.h"

class QWidget;

class SaveAsDialog {
public:
    QString Title;
    QString PromptText;
    FolderItem InitialDirectory;  // null: the dialog's own start
    QString SuggestedFileName;

    // The chosen file; null when cancelled. Main thread.
    FolderItem ShowModal(QWidget* parent = nullptr) const;

    // What a responder is shown.
    struct Request {
        QString title;
        QString prompt;
        FolderItem folder;
        QString suggestedName;
    };
    // Answers the chosen file, or the null item for Cancel.
    using Responder = std::function<FolderItem(const Request& request)>;
    // Installs the responder (empty: the real dialog again); answers the previous one.
    static Responder SetResponder(Responder responder);
};
