#pragma once
// The program's own pictures for file items and folder kinds: the not-found sheet, the computer
// and the empty and full trash with their masks (grey pictures, white = transparent, black
// opaque).
//
// Each accessor answers the one kept picture of its name: read on first use from "<name>.png" in
// the program's resources folder (share/tavra beside the installation prefix, or resources/ in
// the source tree), or, when that file is missing or unreadable, drawn in code at 128 x 128. The
// picture is made once and kept for the run; it never answers nullptr except when memory runs out
// (then the next call tries again).
// Threads: any thread; the first call makes the picture under a lock. The kept pictures are
// shared: callers draw them into their own pictures and never draw into them.
#include "framework/Picture.h"

namespace ProjectPictures {
// Stands in for a missing file: a white sheet with a "?".
PicturePtr TavraFilePicNotFound();
// The icon of the computer folder: a monitor.
PicturePtr TavraFilePicComputer();
// The empty trash and its mask.
PicturePtr TavraFilePicTrashE();
PicturePtr TavraFilePicTrashEMask();
// The full trash and its mask.
PicturePtr TavraFilePicTrashF();
PicturePtr TavraFilePicTrashFMask();
}  // namespace ProjectPictures
