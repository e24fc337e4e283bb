/*
 * Splits file names at their last dot and answers quick questions about items, leaving the image
 * test to FileTypeMng. The body is worked out from the extension, so the two always agree on where
 * a name divides.
 */
#include "model/BasicFileInfo.h"

#include "framework/FolderItem.h"
#include "model/FileTypeMng.h"

namespace BasicFileInfo {

bool CheckBasicalFileErr(const FolderItem& item) { return item.IsNull() || !item.Exists(); }

QString FInfo_GetNameExtension(const QString& name) {
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0) return QString();
    // A hidden name such as ".profile" has no extension; "..x" and ".a.b" have one.
    if (dot == 0) return QString();
    return name.mid(dot + 1);
}

QString FInfo_GetNameBody(const QString& name) {
    const QString extension = FInfo_GetNameExtension(name);
    // Without this, ".profile" would lose its last letter to the subtraction below.
    if (extension.isEmpty()) return name;
    // "a.tar.gz" has 8 characters: 8 - 2 - 1 leaves "a.tar".
    return name.left(name.size() - extension.size() - 1);
}

QString FInfo_GetFileNameBody(const FolderItem& item) {
    if (item.IsNull()) return QString();
    return FInfo_GetNameBody(item.Name());
}

bool FInfo_IsImageFile(const FolderItem& item, bool strict) { return FileTypeMng::IsImageFile(item, strict); }

bool FInfo_IsImageFile(const FolderItem& item) { return FileTypeMng::IsImageFile(item, false); }

}  // namespace BasicFileInfo
