#pragma once
// BasicFileInfo: small tests and name parts used on nearly every file the program touches.
// The functions keep no state; any thread may call them. None of them raises for a null item:
// CheckBasicalFileErr answers true, the name parts an empty text and the image test false.
// Names are split by characters (QString), never by bytes.
#include <QString>

class FolderItem;

namespace BasicFileInfo {
// True when the item is null or does not exist.
bool CheckBasicalFileErr(const FolderItem& item);

// The text after the last "." of a name, case unchanged. Empty when the name holds no ".",
// when its only "." is the first character (".profile"), and for a name ending in ".".
QString FInfo_GetNameExtension(const QString& name);
// The name without its extension and the "." before it; the whole name when the extension is
// empty (so ".profile" and "name." come back whole).
QString FInfo_GetNameBody(const QString& name);
// FInfo_GetNameBody of the item's name; empty for a null item.
QString FInfo_GetFileNameBody(const FolderItem& item);

// Whether the image format table knows the item's format (FileTypeMng::IsImageFile). Strict
// asks for one of the eight formats the program edits and saves.
bool FInfo_IsImageFile(const FolderItem& item, bool strict);
bool FInfo_IsImageFile(const FolderItem& item);
}  // namespace BasicFileInfo

// ---- File references, comments, labels and window proxies ---------------------------------
// (declared below by their own files; keep this section apart from the one above)
