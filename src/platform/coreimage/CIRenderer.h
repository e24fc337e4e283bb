#pragma once
// Renders a part of a recipe into a QImage (Format_ARGB32_Premultiplied) whose top row is the
// top of the part: Core Image's y-up space turned into image rows. The rows are shared out in
// bands over the program's thread pool (ParallelJobs); the call returns when all are done. Runs on any thread; the
// workers touch nothing but the recipe (immutable) and their own rows of the result.
// Failure: a null image for an empty part, a part over kMaxPixels, or when memory runs out.
#include <QImage>

#include "platform/coreimage/CIImageNode.h"

namespace CIRenderer {
constexpr long long kMaxPixels = 1LL << 28;
QImage Render(const CIImageNode& node, const CIPixelRect& part);
}  // namespace CIRenderer
