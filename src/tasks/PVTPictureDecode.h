#pragma once
// The decoders behind PVTPictureSource: the header of a file, the reduced picture and the full
// picture, each on the calling thread (workers), with no state of their own beyond the buffers of
// PVTPixelPool.h.
// - Header: JPEG markers read by the thumbnailer's decoder, other formats by QImageReader; the
//   orientation from the Exif block through our own reader, for both stages alike.
// - Reduced: JPEG only, the thumbnailer's DCT-scaled decoder (a progressive file up to its DC
//   scans at 1/8), turned upright.
// - Full: JPEG through libjpeg-turbo directly (the pixels Qt's reader gives; a truncated file is a
//   failure; the cancel flag is checked between rows and scans), other formats and CMYK JPEGs
//   through QImageReader, into a pooled buffer; upright, opaque ARGB32 (transparent parts on
//   white). Failures other than a cancel are logged through ErrMng (sender "PVTPictureSource").
#include <QSize>

#include <atomic>

#include "framework/FolderItem.h"
#include "framework/Picture.h"
#include "tasks/PVTJpegParallel.h"
#include "tasks/PVTPictureSource.h"

namespace PVTPictureDecode {

using Status = PVTPictureSource::Status;

struct FullResult {
    Status status = Status::Pending;
    PicturePtr picture;
};

PVTPictureSource::Header ReadHeader(const FolderItem& file);
PVTPictureSource::ReducedPicture Reduced(const FolderItem& file, QSize fitTo);
// cancel may be null.
FullResult Full(const FolderItem& file, const std::atomic<bool>* cancel);
// How the reduced decode splits a baseline JPEG: its chunks on the program's thread pool, one
// worker per core (the start-up warm-up decodes its sample the same way).
PVTJpegParallel::Options ParallelOptions();

}  // namespace PVTPictureDecode
