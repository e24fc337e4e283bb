#pragma once
// The picture of one file for an opened picture, in two stages, so that a window shows something
// at once and the main thread never decodes or waits:
// - Reduced: a quick picture just large enough to fill a box. JPEG: a DCT-scaled decode by the
//   thumbnailer's decoder (a progressive file only up to its DC scans, 1/8 size, whatever the
//   box). Other formats have no reduced stage (status Skipped): their readers decode the whole
//   picture before scaling, so a scaled read would cost more than the full one. Either way the
//   header gives the full size and the orientation.
// - Full: the whole picture, decoded on a task manager's worker into a pixel buffer from a small
//   pool of large buffers (huge pages where the system gives them), which a later picture of a
//   similar size reuses once this one is dropped: Imaging::Full (JPEG through libjpeg-turbo with
//   the pixels Qt's reader gives, WebP through libwebp, other formats through Qt's readers; a
//   truncated file is a failure here, never a grey remainder).
// Both stages read the orientation and turn the picture upright in the imaging module, so they
// always agree. Pictures are opaque ARGB32;
// transparent parts come out on white, as OSLib::OpenAsPictureByCoreGraphics gives them.
//
// Generations: every Cancel starts a new generation; a decode started for an older one is
// stopped (between rows for JPEG) and its result dropped on arrival.
// Locked: while a full decode of the current generation is posted or running the picture is not
// there yet; the owner treats the item as locked (no edit takes it from the main thread).
// Prefetch: a full decode at low priority whose result is kept as a released picture. ReleaseFull
// puts a picture the owner lets go of (an unedited one) under the same rule. A kept picture is
// registered with the picture registry (CPicMng) as released and reloadable, so the budget counts
// it and the registry's eviction pass drops it (never writes it) among the first; it is kept
// only while all picture memory (PictureMemoryMng) stays below 90 % of the budget
// (CPicMng::GetMaxMemSizeByte), where that pass starts.
// Taken pictures: once the owner has a picture (Full, WaitFull) the source holds only a weak
// reference to it, so that when the owner's copy goes (the registry drops the stack's state) its
// pixels are really freed; asked again after that, the source decodes the file again.
// A decoded picture nobody has taken yet is held by the source and not counted by the registries:
// the owner registers it, as it would a picture read from the file.
//
// Threads: the object belongs to the main thread (made, destroyed, StartFull, StartReduced,
// Prefetch, the callbacks). Cancel, Generation, IsLocked, IsFullReady, Full, FullStatus,
// ReleaseFull and Reduced may be called on any thread; WaitFull only on workers. The shared state
// sits behind one mutex that is never held while decoding. The destructor cancels and returns at
// once; a decode still running ends on its worker and its result is dropped.
// Failures: statuses, never exceptions; damaged and unreadable files are logged through ErrMng
// (sender "PVTPictureSource").
#include <QImage>
#include <QSize>

#include <cstdint>
#include <functional>
#include <memory>

#include "framework/Picture.h"

class FolderItem;
class TaskMng;

class PVTPictureSource {
public:
    enum class Status {
        Ok,
        Pending,     // no result yet
        Skipped,     // reduced stage only: this format has none (size and orientation still given)
        Missing,     // no such regular file, or it cannot be opened
        NotPicture,  // no reader knows the data
        OverBudget,  // the declared size exceeds OSLib::PixelBudget()
        Damaged,     // the decoder refused the data, or it ends before the picture does
        NoMemory,    // the pixels could not be allocated
        Canceled,    // stopped by Cancel
    };

    // What the file's header says, read without decoding pixels.
    struct Header {
        Status status = Status::Pending;
        QSize size;           // upright (orientation applied)
        int orientation = 1;  // Exif 1..8; others read as 1
        bool jpeg = false;
        bool progressive = false;
    };

    struct ReducedPicture {
        Status status = Status::Pending;
        QImage image;         // upright, ARGB32, opaque; null unless status is Ok
        QSize fullSize;       // upright size of the full picture (also for Skipped)
        int orientation = 1;
        int scaleDenominator = 1;  // 1, 2, 4 or 8
        bool dcOnly = false;       // a progressive file read only up to its DC scans
    };

    // Main-thread callbacks: a finished full decode of the current generation (status Ok or a
    // failure; never Canceled), and a reduced picture.
    using FullReadyCallback = std::function<void(uint64_t generation, Status status)>;
    using ReducedReadyCallback = std::function<void(uint64_t generation, const ReducedPicture& reduced)>;

    // Task priorities of the posted decodes (higher runs first).
    static constexpr int32_t kReducedPriority = 2;
    static constexpr int32_t kFullPriority = 1;
    static constexpr int32_t kPrefetchPriority = -1;

    explicit PVTPictureSource(const FolderItem& file);
    ~PVTPictureSource();
    PVTPictureSource(const PVTPictureSource&) = delete;
    PVTPictureSource& operator=(const PVTPictureSource&) = delete;

    const FolderItem& File() const;

    // Any thread. The header of a file.
    static Header ReadHeader(const FolderItem& file);
    // Any thread (a worker: it decodes). The reduced picture for a box of fitTo (upright).
    ReducedPicture Reduced(QSize fitTo) const;
    // Any thread (a worker: it decodes). The same for a file without a source (an opening task
    // reads it before the item that owns a source is made).
    static ReducedPicture ReducedOf(const FolderItem& file, QSize fitTo) { return reducedOf(file, fitTo); }

    // Main thread. Posts the reduced decode; its result comes to the reduced callback.
    uint64_t StartReduced(const std::shared_ptr<TaskMng>& manager, QSize fitTo);
    // Main thread. Posts the full decode unless the full picture of the current generation is
    // there or being decoded (a queued prefetch is posted again at full priority). Answers the
    // current generation. A kept (released) picture is taken again.
    uint64_t StartFull(const std::shared_ptr<TaskMng>& manager);
    // Main thread. The same at prefetch priority; the result is kept as a released picture.
    uint64_t Prefetch(const std::shared_ptr<TaskMng>& manager);
    // Any thread. Starts a new generation: the decode under way stops, its result is dropped, the
    // kept picture is let go. Never waits.
    void Cancel();

    uint64_t Generation() const;
    // A full decode of the current generation is posted or running.
    bool IsLocked() const;
    bool IsFullReady() const;
    // The full picture of the current generation when it is there (taken again when it was
    // released), else nullptr. Never waits.
    PicturePtr Full() const;
    // Ok, a failure, or Pending when there is no result of the current generation.
    Status FullStatus() const;
    // Workers only (asserted; on the main thread it answers Full() without waiting). The full
    // picture: waits for the decode under way, takes over a posted one that has not started, or
    // decodes on the calling thread when none is posted. nullptr on failure (see FullStatus).
    PicturePtr WaitFull();
    // Workers only. The same for the generation current at the call: nullptr once a Cancel has
    // started another (where WaitFull would decode the file again), so a cancelled load ends.
    PicturePtr WaitFullUnlessCanceled();
    // The owner lets go of the picture it took (called while it still holds it): it is kept while
    // the budget has room (see above); otherwise the source forgets it.
    void ReleaseFull();
    // Drops a kept picture when picture memory is over the budget; answers whether one was dropped.
    bool TrimIfOverBudget();

    // The neighbour rule every viewer of a row of pictures follows (the picture window's tabs, the
    // folder window's single view): a neighbour's full picture is prefetched only while all
    // picture memory (kept pictures are registered, so counted), the prefetches already started
    // for this move (inFlight bytes) and this one stay within the picture registry's budget.
    // Any thread.
    static int64_t PictureBytes(const QSize& size);
    static bool PrefetchFits(const QSize& fullSize, int64_t inFlight);

    // Main thread.
    void SetOnFullReady(FullReadyCallback callback);
    void SetOnReducedReady(ReducedReadyCallback callback);

    // The bytes of the kept (released) pictures of every source still in memory (the registry may
    // have dropped some).
    static int64_t KeptBytes();
    // The free buffers the pool holds for the next full decodes, and their bytes.
    static int PooledBufferCount();
    static int64_t PooledBufferBytes();

    struct State;

private:
    static ReducedPicture reducedOf(const FolderItem& file, QSize fitTo);
    uint64_t post(const std::shared_ptr<TaskMng>& manager, bool prefetch);
    PicturePtr waitFull(bool thisGenerationOnly);

    std::shared_ptr<State> m_state;
};
