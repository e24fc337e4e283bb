#pragma once
// The framework's save dialog (GetSaveFolderItem) until the shell provides one: Qt's file dialog
// with the default name; tests answer it through a hook.
//
// Threads: main thread.
#include <QString>

#include <functional>

#include "framework/FolderItem.h"

namespace SaveFileDialog {
// The chosen item (it may not exist yet); a null item when cancelled. The file type set "All"
// shows every file.
FolderItem GetSaveFolderItem(const QString& fileTypeSet, const QString& defaultName);

// ---- For tests.
using Hook = std::function<FolderItem(const QString& fileTypeSet, const QString& defaultName)>;
// Answers instead of the dialog; answers the previous hook.
Hook SetHook(Hook hook);
}  // namespace SaveFileDialog
