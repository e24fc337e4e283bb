#pragma once
// What the developer windows share: the one-instance accessor, the open-file and folder dialogs
// and the plain one-button message box, each behind a hook that tests answer, and the window
// frame every developer window is made with. Main thread only.
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

#include "framework/FolderItem.h"

namespace DevTools {
// The open-file dialog (any type); a null item when cancelled.
using FileChooser = std::function<FolderItem(QWidget* parent)>;
FileChooser SetFileChooser(FileChooser chooser);
FolderItem ChooseFile(QWidget* parent);
// The folder dialog; a null item when cancelled.
FileChooser SetFolderChooser(FileChooser chooser);
FolderItem ChooseFolder(QWidget* parent);
// A plain message box with one "OK" button, modal.
using MessageBox = std::function<void(const QString& text)>;
MessageBox SetMessageBox(MessageBox box);
void MsgBox(const QString& text);

// A top-level window of a fixed design size (resizable or not), deleted when closed.
void SetUpWindow(QWidget* window, const QString& title, int width, int height, bool resizable);

// The open window of a class, or a new one from make (which shows itself).
template <class W, class Make>
W* Accessor(QPointer<W>& slot, Make make) {
    if (!slot) {
        slot = make();
        slot->show();
    }
    return slot;
}
// Shows the window in front: visible, raised and active.
void Show(QWidget* window);
}  // namespace DevTools
