#pragma once
// Thumbnailer (icons): the file type's icon for items without a preview. The previews themselves are the imaging module's
// (imaging/Thumbnailer.h), which decodes pictures; this part only draws icons.
#include <QImage>
#include <QString>

class FolderItem;

namespace Thumbnailer {

// The freedesktop icon name of the file's type ("image-jpeg", "inode-directory"...), from the
// MIME database by name and content. Any thread.
QString IconName(const FolderItem& file);
// The file type's icon, size x size pixels, ARGB32 with transparency: the theme icon of its
// MIME type, else the generic one, else the platform's file icon. Main thread only (QIcon); a
// null image on any other thread, for a null item or a size below 1. Each icon (theme, type's
// icon names, kind of entry) and size is drawn once and then shared: the same image, up to 256
// of them, kept on the main thread (no lock); the icon itself is looked up once for all sizes.
QImage Icon(const FolderItem& file, int size);
// Drops the drawn and looked-up icons, e.g. after the icon theme's files changed; the next Icon
// looks up and draws again.
// Main thread only.
void ForgetIcons();

}  // namespace Thumbnailer
