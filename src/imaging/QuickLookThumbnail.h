#pragma once
// QLThumbnailImageCreate: a thumbnail of a file as an image object. Pictures through the program's preview maker (Thumbnailer::Preview: upright,
// at most maxThumbnailSize on its longer side, never enlarged); other files from the desktop's
// thumbnail cache ($XDG_CACHE_HOME/thumbnails, the freedesktop layout), when it holds a valid
// thumbnail for the file's URL and modification time. Programs that make thumbnails for other
// types are not run here.
//
// Answers a new CGImage holding one reference for the caller (OSLib::CFRelease gives it back), or
// nullptr: no URL, not a local file URL, a missing file or a folder, a size below 1, no
// thumbnail. Any thread; nothing is logged (a file without a thumbnail is not an error).
#include <QImage>
#include <QString>

#include "framework/FolderItem.h"
#include "platform/CFTypes.h"

class CGImage;

namespace OSLib {

struct CGSize {
    float width = 0, height = 0;
};

// The file a local file URL names, by the bytes its escapes stand for ("file:///..." or
// "file://localhost/..."); a null item for anything else.
FolderItem LocalFileOfURL(CFURL* url);

CGImage* QLThumbnailImageCreate(void* allocator, CFURL* url, CGSize maxThumbnailSize, CFDictionary* options);

// The desktop cache's thumbnail of the file for a size: the smallest cached size at least that
// large, else the largest there is, scaled to fit size when larger; null when there is none or it
// is stale (its Thumb::URI or Thumb::MTime does not match the file). cacheFolder: the
// "thumbnails" folder; empty for the user's own.
QImage CachedDesktopThumbnail(const FolderItem& file, int size, const QString& cacheFolder = QString());

}  // namespace OSLib
