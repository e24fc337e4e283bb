/*
 * Lets a test stand in for the dialogs: the choosers and the message box ask their hook first and
 * open the Qt dialog only when no hook is set. The window helpers give the developer windows a
 * common frame and bring them forward.
 */
#include "devtools/DevToolsSupport.h"

#include <QFileDialog>
#include <QMessageBox>

#include "framework/Fonts.h"
#include "framework/Hook.h"

namespace {
// Built on first use, so setting a hook does not depend on static initialisation order.
Hook<DevTools::FileChooser>& FileHook() {
    static Hook<DevTools::FileChooser> hook;
    return hook;
}
Hook<DevTools::FileChooser>& FolderHook() {
    static Hook<DevTools::FileChooser> hook;
    return hook;
}
Hook<DevTools::MessageBox>& BoxHook() {
    static Hook<DevTools::MessageBox> hook;
    return hook;
}
}  // namespace

namespace DevTools {
FileChooser SetFileChooser(FileChooser chooser) { return FileHook().Set(std::move(chooser)); }
FileChooser SetFolderChooser(FileChooser chooser) { return FolderHook().Set(std::move(chooser)); }
MessageBox SetMessageBox(MessageBox box) { return BoxHook().Set(std::move(box)); }

FolderItem ChooseFile(QWidget* parent) {
    if (FileChooser chooser = FileHook().Get()) return chooser(parent);
    const QString path = QFileDialog::getOpenFileName(parent);
    return path.isEmpty() ? FolderItem() : FolderItem(path);
}

FolderItem ChooseFolder(QWidget* parent) {
    if (FileChooser chooser = FolderHook().Get()) return chooser(parent);
    const QString path = QFileDialog::getExistingDirectory(parent);
    return path.isEmpty() ? FolderItem() : FolderItem(path);
}

void MsgBox(const QString& text) {
    if (MessageBox box = BoxHook().Get()) return box(text);
    QMessageBox box(QMessageBox::NoIcon, QString(), text, QMessageBox::Ok);
    box.exec();
}

void SetUpWindow(QWidget* window, const QString& title, int width, int height, bool resizable) {
    // The window frees itself on close, so it must be made with new; a QPointer to it then turns
    // null, and the next Accessor call makes a fresh one.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(title);
    window->setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    window->setFont(FrameworkFont(QStringLiteral("System"), 13));
    if (resizable) {
        window->resize(width, height);
        window->setMinimumSize(64, 64);
    } else {
        window->setFixedSize(width, height);
    }
}

// show does nothing for a window that is already visible, so raise and activateWindow are needed
// to bring it out from behind others.
void Show(QWidget* window) {
    if (!window) return;
    window->show();
    window->raise();
    window->activateWindow();
}
}  // namespace DevTools
