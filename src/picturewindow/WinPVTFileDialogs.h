#pragma once
// The dialog of the picture window's "別名で画像を保存...". It goes through an installable
// provider, so tests answer it without a display; an empty member shows the real dialog.
//
// Threads: main thread only.
#include <QString>

#include <functional>

#include "framework/FolderItem.h"

class QWidget;

namespace WinPVTFileDialogs {

struct Provider {
    // The file chosen in a save dialog opened in the folder (null: the dialog's own start) on the
    // suggested name; the null item when the user cancels. The file need not exist.
    std::function<FolderItem(QWidget* parent, const FolderItem& folder, const QString& suggestedName)> SaveAs;
};

// Installs the provider; answers the previous one.
Provider SetProvider(Provider provider);

// A QFileDialog (modal to the application, no file-type filter, no title) unless the provider
// answers.
FolderItem AskSaveAs(QWidget* parent, const FolderItem& folder, const QString& suggestedName);

}  // namespace WinPVTFileDialogs
