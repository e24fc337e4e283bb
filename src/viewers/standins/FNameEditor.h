#pragma once
// Stand-in for the folder panels' rename dialog until the panels are built: it only logs the
// request and keeps it for tests. The real dialog opens on one item and does nothing for an item
// that is missing, invisible or locked.
//
// Threads: main thread only.
#include <QPointer>
#include <QString>
#include <QWidget>

#include "model/TavraFile.h"

namespace FNameEditor {

// Opens the rename dialog for the file over the parent window, with the initial text.
void OpenEditor(QWidget* parent, const TavraFilePtr& file, const QString& initialText);

// ---- For tests: the last request, and how many came.
struct Request {
    QPointer<QWidget> parent;
    TavraFilePtr file;
    QString initialText;
};
Request LastRequest();
int RequestCount();
void ResetForTesting();

}  // namespace FNameEditor
