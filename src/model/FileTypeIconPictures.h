#pragma once
// FileTypeIconPictures: the framework pictures made from the type icons the thumbnailer draws
// (Thumbnailer::Icon), one per drawn icon, shared by every item of that type and size. A folder
// of photos asks for the same icon for each item it shows; making a picture per item cost a
// fresh square and three copies of the icon each time.
//
// Both kinds are read-only once made: nothing may draw into them. They are keyed by the icon
// image's cache key, so an icon the thumbnailer draws again (another theme, its cache started
// over) gets pictures of its own.
// Threads: any thread; the table is guarded by a mutex that is never held while a picture is made
// (two threads that miss at once both make one, the first stored is kept). Failure: nullptr for a
// null icon or when memory runs out.
#include <QImage>

#include "framework/Picture.h"

class FileTypeIconPictures {
public:
    // The icon laid over white at its own size: an opaque picture without a mask.
    static PicturePtr OnWhite(const QImage& icon);
    // The icon's colours with its transparency as the mask (Picture::FromQImage of it).
    static PicturePtr Masked(const QImage& icon);
    // Drops every kept picture (those handed out stay valid).
    static void Forget();
};
