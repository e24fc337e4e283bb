#pragma once
// Row bands on every core for the pixel operations of the editing code, shared out among the
// calling thread and the free threads of the program's pool (ParallelJobs::RunShared): a run never
// queues behind the pool's other work, a pool thread that is busy just takes no band.
//
// Run splits the rows into bands that the calling thread and the pool's threads claim one after
// another, so a busy core only takes fewer bands; the caller always works too, and returns once
// every band has ended. The work is handed `granule` rows at a time (the last piece may be
// shorter); between two pieces each thread looks at the cancel flag and reports the share of rows
// done, which never falls.
//
// Threads: any thread may call Run, also several at once (they share the pool). The work runs on
// the calling thread and the pool's threads at the same time: it must only touch its own rows.
// Failure: the first exception of the work stops the other bands and reaches the caller.
#include <QImage>

#include <atomic>
#include <cstdint>
#include <functional>

namespace PicEditBands {

// The rows of an image the bands write. QImage's non-const scanLine() detaches and counts its
// detaches on every call, which several threads may not do at once: the bits are taken once, on
// the calling thread, before the bands start.
struct Rows {
    explicit Rows(QImage& image) : bits(image.bits()), stride(image.bytesPerLine()) {}
    uint8_t* Line(int32_t y) const { return bits + qsizetype(y) * stride; }
    uint32_t* Pixels(int32_t y) const { return reinterpret_cast<uint32_t*>(Line(y)); }
    uint8_t* bits;
    qsizetype stride;
};

struct Progress {
    // Called with the percent whenever it grows; one call at a time; may be empty.
    std::function<void(int32_t percent)> report;
    // The percent at the start and at the end of this run (a run may be one pass of several).
    int32_t from = 0;
    int32_t to = 100;
};

// Runs work(first, end) over the rows [0, rows), in pieces of `granule` rows. False when the cancel
// flag (may be null) was set before every row was done; true otherwise (also for rows <= 0).
// `pixelsPerRow` lets small jobs run on the calling thread alone, where waking other threads costs
// more than the work.
bool Run(int32_t rows, int32_t granule, int64_t pixelsPerRow, const std::function<void(int32_t first, int32_t end)>& work,
         const std::atomic<bool>* cancel, const Progress& progress);

// The threads a run uses at most: the cores this process may run on (its CPU affinity).
int32_t ThreadCount();

}  // namespace PicEditBands
