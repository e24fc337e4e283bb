#pragma once
// The geometry kernels of the editing steps: flips, quarter turns and the turn by any angle, each
// into a new managed picture (MPicMng::NewMPictureUnfilled, every pixel written), in row bands on
// every core (PicEditBands) with the caller's cancel flag and progress (PicEditServices::Control).
// A mask is carried along: flipped and turned with its picture; the turn by an angle blends the
// colours by their opacity (premultiplied) and gives the result a mask too.
//
// Threads: any; the source is only read. Failure: nullptr when the new picture cannot be made or
// the work was cancelled; std::bad_alloc of a scratch buffer reaches the caller.
#include "framework/Color.h"
#include "framework/Picture.h"
#include "picedit/PicEditServices.h"

namespace PicEditGeometry {

// Reverses the order of the rows (upside down) and/or of the columns (mirror image). With both,
// the rows are turned over in a first pass (progress 0 to 50) and each row reversed in a second
// (50 to 100). With neither: nullptr (the steps copy instead).
PicturePtr Reflect(const Picture& source, bool reverseRows, bool reverseColumns, const PicEditServices::Control& control);

// A quarter turn: clockwise, destination (x, y) = source (y, H - 1 - x); counter-clockwise,
// destination (x, y) = source (W - 1 - y, x). Progress over the destination rows.
PicturePtr QuarterTurn(const Picture& source, bool clockwise, const PicEditServices::Control& control);

// The turn of PicEditServices::TurnPictureWithRadian (see there) for a finite angle and the
// margins the caller worked out.
PicturePtr Turn(const Picture& source, double radian, PicEditServices::TurnMargins margins, Color background,
                const PicEditServices::Control& control);

// For tests: false makes the flips, quarter turns and the turn by an angle take their portable
// loops instead of the SSE2 ones (the two give the same bytes). Answers the previous choice.
bool SetVectorPathsForTesting(bool on);

}  // namespace PicEditGeometry
