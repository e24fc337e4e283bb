#pragma once
// The pictures another program hands over (a drop, the clipboard): the bytes of their image/*
// renditions decoded by the imaging module within the caller's limits (the program's pixel budget
// unless told otherwise), best first: PNG, then the others in the order offered. A rendition over
// the limit, damaged or of no format we read is left out. Data that carries a picture but no
// image/* rendition (a picture this program put there itself, already decoded) gives that picture.
// Threads: any thread that may read the data (QMimeData belongs to its thread).
#include <QImage>

#include <vector>

#include "imaging/DecodeLimits.h"

class QMimeData;

namespace OfferedPictures {

std::vector<QImage> All(const QMimeData& data, const DecodeLimits& limits = DecodeLimits{});
// The best of them; null when none.
QImage First(const QMimeData& data, const DecodeLimits& limits = DecodeLimits{});

}  // namespace OfferedPictures
