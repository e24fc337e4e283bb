/*
 * Asks for a save location through the hook when one is set, otherwise through Qt's dialog, which
 * starts at the default name in the home folder.
 */
#include "framework/SaveFileDialog.h"

#include <QDir>
#include <QFileDialog>

namespace {
SaveFileDialog::Hook& SaveDialogHook() {
    static SaveFileDialog::Hook hook;
    return hook;
}
}  // namespace

namespace SaveFileDialog {

FolderItem GetSaveFolderItem(const QString& fileTypeSet, const QString& defaultName) {
    if (const Hook& hook = SaveDialogHook()) return hook(fileTypeSet, defaultName);
    const QString path = QFileDialog::getSaveFileName(nullptr, QString(), QDir::home().filePath(defaultName));
    // A relative path is resolved against the home folder, not the working directory.
    return path.isEmpty() ? FolderItem() : FolderItem(QDir::cleanPath(QDir::home().absoluteFilePath(path)));
}

Hook SetHook(Hook hook) {
    Hook previous = std::move(SaveDialogHook());
    SaveDialogHook() = std::move(hook);
    return previous;
}

}  // namespace SaveFileDialog
