#pragma once
// Reading a script's text from a file: a regular file only (no device, pipe or folder), decoded
// as UTF-8, refused beyond the engine's string limit. Any thread.
#include <QString>

#include "framework/FolderItem.h"

namespace ScriptFiles {
// The file's text; "" for anything else, for an unreadable file or beyond the string limit.
QString ReadText(const FolderItem& file);
// An edited text (lines ended with LF, as an editor holds them) with the line ends of the text it
// was made from: the lines before and after the edited part keep their own ends (CR, LF or
// CRLF), the edited lines take the end the original used most (LF when it had none).
QString WithLineEndsOf(const QString& edited, const QString& original);
}  // namespace ScriptFiles
