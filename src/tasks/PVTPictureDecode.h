#pragma once
// The decodes behind PVTPictureSource, over the imaging module's pure functions (imaging/
// Imaging.h), each on the calling thread (workers): the program's pixel budget and the source's
// cancel flag are handed on, the module's answers turned into the source's statuses.
// - Header: the file's header (format, size, orientation).
// - Reduced: JPEG only (other formats answer Skipped), a progressive file up to its DC scans at
//   1/8, a large baseline file through the parallel decoder; upright, opaque ARGB32. A file whose
//   data ends early is Damaged here.
// - Full: the whole picture into a pooled buffer, upright, opaque ARGB32 (transparent parts on
//   white); a file whose data ends early is Damaged. Failures other than a cancel are logged
//   through ErrMng (sender "PVTPictureSource").
// The pool's idle buffers are held to what the picture budget leaves (PixelPool::SetIdleRoom,
// installed on the first decode).
#include <QSize>

#include <atomic>

#include "framework/FolderItem.h"
#include "framework/Picture.h"
#include "imaging/JpegParallel.h"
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
// How the reduced decode splits a baseline JPEG (Imaging::ParallelOptions).
JpegParallel::Options ParallelOptions();

}  // namespace PVTPictureDecode
