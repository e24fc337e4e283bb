/*
 * Puts the save question to the installed responder, else to a modal Qt file dialog whose
 * dismissal becomes the null item.
 */
#include "framework/SaveAsDialog.h"

#include "framework/Hook.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>

#include <utility>

namespace {

// Constructed on first call, so a responder can be installed even during static initialization.
Hook<SaveAsDialog::Responder>& SaveAsResponder() {
    static Hook<SaveAsDialog::Responder> responder;
    return responder;
}

}  // namespace

SaveAsDialog::Responder SaveAsDialog::SetResponder(Responder responder) {
    return SaveAsResponder().Set(std::move(responder));
}

FolderItem SaveAsDialog::ShowModal(QWidget* parent) const {
    // Asked before the application check below, so a responder answers without a QApplication too.
    if (const Responder& responder = SaveAsResponder().Get())
        return responder(Request{Title, PromptText, InitialDirectory, SuggestedFileName});
    // The cast gives null both without an application and with a plain QCoreApplication or
    // QGuiApplication, under which Qt aborts when a widget is made.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return FolderItem();
    QFileDialog dialog(parent, Title);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setWindowModality(Qt::ApplicationModal);
    if (!PromptText.isEmpty()) dialog.setLabelText(QFileDialog::FileName, PromptText);
    if (!InitialDirectory.IsNull()) dialog.setDirectory(InitialDirectory.NativePath());
    if (!SuggestedFileName.isEmpty()) dialog.selectFile(SuggestedFileName);
    if (dialog.exec() != QDialog::Accepted) return FolderItem();
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty()) return FolderItem();
    return FolderItem::FromNativeBytes(QFile::encodeName(chosen.first()));
}
