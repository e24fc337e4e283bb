/*
 * Asks for the place to save a picture, either through the installed provider or, when its SaveAs
 * is empty, through a real QFileDialog. In the real dialog, cancelling and an empty choice both
 * give the null item.
 */
#include "picturewindow/WinPVTFileDialogs.h"

#include <QFile>
#include <QFileDialog>

#include <utility>

namespace WinPVTFileDialogs {
namespace {

Provider& Installed() {
    static Provider provider;
    return provider;
}

}  // namespace

// Handing back the old provider lets a caller restore it later.
Provider SetProvider(Provider provider) { return std::exchange(Installed(), std::move(provider)); }

FolderItem AskSaveAs(QWidget* parent, const FolderItem& folder, const QString& suggestedName) {
    if (Installed().SaveAs) return Installed().SaveAs(parent, folder, suggestedName);
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setWindowModality(Qt::ApplicationModal);
    if (!folder.IsNull()) dialog.setDirectory(folder.NativePath());
    dialog.selectFile(suggestedName);
    if (dialog.exec() != QDialog::Accepted) return FolderItem();
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty()) return FolderItem();
    return FolderItem::FromNativeBytes(QFile::encodeName(chosen.first()));
}

}  // namespace WinPVTFileDialogs
