#pragma once
// The dialogs of the picture window's file commands: the save dialog of "別名で画像を保存..." and
// the print dialog of "画像をプリント...". Both go through an installable provider, so tests
// answer them without a display; an empty member of the provider shows the real dialog.
//
// Threads: main thread only.
#include <QString>

#include <functional>

#include "framework/FolderItem.h"

class QPrinter;
class QWidget;

namespace WinPVTFileDialogs {

struct Provider {
    // The file chosen in a save dialog opened in the folder (null: the dialog's own start) on the
    // suggested name; the null item when the user cancels. The file need not exist.
    std::function<FolderItem(QWidget* parent, const FolderItem& folder, const QString& suggestedName)> SaveAs;
    // The print dialog on the printer (its settings are the printer's); true when the user
    // confirmed, and the printer is then set up for the job.
    std::function<bool(QWidget* parent, QPrinter& printer)> Print;
};

// Installs the provider; answers the previous one.
Provider SetProvider(Provider provider);

// A QFileDialog (modal to the application, no file-type filter, no title) unless the provider
// answers.
FolderItem AskSaveAs(QWidget* parent, const FolderItem& folder, const QString& suggestedName);
// A QPrintDialog unless the provider answers.
bool AskPrint(QWidget* parent, QPrinter& printer);

}  // namespace WinPVTFileDialogs
