#pragma once
// Shared by the file commands of ViewerOptionalFuncsInterface (ViewerOFIFiles.cpp,
// ViewerOFIFilesImg.cpp): making new items under a free name without ever replacing one.
//
// A free name is only free when it is checked; another program may take it before the item is
// made. So the item is made exclusively (mkdir, or a temporary file linked under the name
// without replacing), and a name taken meanwhile makes the next free one be tried.
// Threads: main thread (the commands' thread); nothing is kept between calls but the test hook.
#include <memory>
#include <QByteArray>
#include <QString>

#include <functional>

#include "framework/FolderItem.h"

class TavraFile;
using TavraFilePtr = std::shared_ptr<TavraFile>;

class QWidget;

namespace ViewerOFIFiles {

// A new folder in the folder under the name or its first free numbered form; the null item when
// none could be made (with the errno in *error when given).
FolderItem CreateFreeFolder(const FolderItem& folder, const QString& name, int* error = nullptr);
// A new file in the folder holding the bytes, named body.extension or its first free numbered
// form; the null item when it could not be written (logged).
FolderItem CreateFreeFile(const FolderItem& folder, const QString& body, const QString& extension,
                          const QByteArray& bytes);

// Test seam: called after a free name was found and before the item is made under it, so that
// a test can take the name meanwhile. Answers the previous hook; empty: none.
using NameChosenHook = std::function<void(const FolderItem& folder, const QString& name)>;
NameChosenHook SetNameChosenHook(NameChosenHook hook);

}  // namespace ViewerOFIFiles
