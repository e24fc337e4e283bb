#pragma once
// Reading a script's text from a file: a regular file only (no device, pipe or folder), decoded
// as UTF-8, refused beyond the engine's string limit. Any thread.
#include <QString>

#include "framework/FolderItem.h"

namespace ScriptFiles {
// The file's text; "" for anything else, for an unreadable file or beyond the string limit.
QString ReadText(const FolderItem& file);
}  // namespace ScriptFiles
