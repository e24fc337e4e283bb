#pragma once
// The program's 47 project pictures (ProjectPictureTable.h): item and folder pictures, status
// icons, the lock, tab pieces, tool-bar buttons, about backdrops...
//
// Each accessor answers the one kept picture of its name, read on first use from its file in the
// program's resources folder (share/tavra beside the installation prefix, or resources/ in the
// source tree), and the very same object at every later call. For the eight status icons with a
// mask picture, the mask is drawn into the picture's mask once, right after the load; the mask
// picture's own accessor keeps the plain mask picture.
// A missing or unreadable file answers nullptr, reports nothing, and the next call tries again.
// The files are drawn by the artwork generator (tools/themeart, --project-pictures).
// Threads: any thread (thumbnail tasks ask for the not-found picture); the first load runs under
// a lock. The kept pictures are shared: callers draw them into their own pictures and never draw
// into them.
#include <QString>

#include <vector>

#include "framework/Picture.h"
#include "model/ProjectPictureTable.h"

#define TAVRA_PROJECT_PICTURE_ENUM(name, file, mask) name,
enum class ProjectPicture { TAVRA_PROJECT_PICTURES(TAVRA_PROJECT_PICTURE_ENUM) Count, None = Count };
#undef TAVRA_PROJECT_PICTURE_ENUM

namespace ProjectPictures {
// The kept picture of the row; nullptr for Count/None or when its file cannot be read.
PicturePtr Get(ProjectPicture which);
// The row's file name in the resources folder, exactly as written; "" outside the table.
QString FileName(ProjectPicture which);
// The accessor's name ("PicLock"); "" outside the table.
QString Name(ProjectPicture which);
// The row whose picture is drawn into this one's mask on loading; None for most.
ProjectPicture MaskOf(ProjectPicture which);

// Reads these pictures (and their masks) on a thread of its own, so that a window made meanwhile
// finds them kept; a picture asked for while that thread reads it waits for it. A call waits for
// the read ahead before it. Main thread only.
void ReadAhead(std::vector<ProjectPicture> pictures);
// Waits for the read ahead, if any (the process's end waits for it too).
void WaitForReadAhead();

// For tests: where the files are read from. An empty path puts back the resources folder.
// Pictures already kept stay kept.
void SetResourcesFolderForTesting(const QString& path);

#define TAVRA_PROJECT_PICTURE_ACCESSOR(name, file, mask) PicturePtr name();
TAVRA_PROJECT_PICTURES(TAVRA_PROJECT_PICTURE_ACCESSOR)
#undef TAVRA_PROJECT_PICTURE_ACCESSOR
}  // namespace ProjectPictures
