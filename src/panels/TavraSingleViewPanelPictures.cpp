// The single-picture panel's picture sources: the reduced stage, the pictures kept from a
// prefetch, and the neighbours' prefetch.
#include <QPointer>

#include <algorithm>
#include <list>

#include "controls/KiriImgViewScaledCache.h"
#include "foundation/MainThread.h"
#include "model/BasicFileInfo.h"
#include "panels/TavraSingleViewPanel.h"
#include "tasks/FunctionTask.h"
#include "tasks/TaskMng.h"
#include "viewers/ViewerInterface.h"

// Shows a picture in stages and keeps what was decoded for its neighbours, with one entry in
// m_sources for each file path. A task decodes a reduced picture, which stands in for the shown
// item or, for a neighbour, supplies the size that decides whether its whole picture is
// prefetched. Worker tasks hold a source weakly and post their results to the main thread, where
// the entry is looked up again by the source's address, so a result for a dropped entry is
// ignored. Entries are created by sourceFor and let go through keepSources, which first cuts their
// callbacks and cancels them.
TavraSingleViewPanel::SourceEntry* TavraSingleViewPanel::findSource(const QByteArray& path) {
    for (SourceEntry& entry : m_sources)
        if (entry.path == path) return &entry;
    return nullptr;
}

bool TavraSingleViewPanel::HasSourceFor(const FolderItem& file) const {
    return std::any_of(m_sources.begin(), m_sources.end(),
                       [&file](const SourceEntry& entry) { return entry.path == file.NativePathBytes(); });
}

bool TavraSingleViewPanel::IsPrefetched(const FolderItem& file) const {
    return std::any_of(m_sources.begin(), m_sources.end(), [&file](const SourceEntry& entry) {
        return entry.path == file.NativePathBytes() && entry.source->IsFullReady();
    });
}

// An entry stands for a path and a modification time together. If the time differs, the old entry
// is removed and a fresh one made, so the pictures, sizes and "posted" flags of the old contents
// cannot be taken for the new ones.
TavraSingleViewPanel::SourceEntry& TavraSingleViewPanel::sourceFor(TavraFile& item) {
    const FolderItem file = item.GetFolderItem();
    const double modified = file.ModificationSeconds();
    if (SourceEntry* entry = findSource(file.NativePathBytes())) {
        if (entry->modified == modified) return *entry;
        // Changed on disk: what the old source read is stale.
        for (auto it = m_sources.begin(); it != m_sources.end(); ++it)
            if (it->path == file.NativePathBytes()) {
                // Both callbacks are cleared before the cancel and the erase, so the old source
                // cannot call into the panel about an entry that no longer exists.
                it->source->SetOnReducedReady(nullptr);
                it->source->SetOnFullReady(nullptr);
                it->source->Cancel();
                m_sources.erase(it);
                break;
            }
    }
    SourceEntry entry;
    entry.path = file.NativePathBytes();
    entry.modified = modified;
    entry.source = std::make_shared<PVTPictureSource>(file);
    // The callback gets a plain pointer: it is stored inside the source, and a shared pointer
    // there would make the source keep itself alive.
    PVTPictureSource* source = entry.source.get();
    QPointer<TavraSingleViewPanel> self(this);
    entry.source->SetOnFullReady([self, source](uint64_t generation, PVTPictureSource::Status status) {
        if (self) self->onFullReady(source, generation, status);
    });
    m_sources.push_back(std::move(entry));
    return m_sources.back();
}

// Paths in the list that have no entry are simply passed over, so callers may name neighbours that
// were never loaded.
void TavraSingleViewPanel::keepSources(const std::vector<QByteArray>& keep) {
    for (auto it = m_sources.begin(); it != m_sources.end();) {
        if (std::find(keep.begin(), keep.end(), it->path) != keep.end()) {
            ++it;
            continue;
        }
        // A decode under way stops between rows; a kept picture is let go.
        it->source->SetOnReducedReady(nullptr);
        it->source->SetOnFullReady(nullptr);
        it->source->Cancel();
        // erase() already returns the following entry, which is why only the branch for kept
        // entries moves the iterator on.
        it = m_sources.erase(it);
    }
}

// No path matches an empty list, so every entry is cancelled and removed.
void TavraSingleViewPanel::dropSources() { keepSources({}); }

// Posts the reduced decode at most once for an entry. The flag is set only after the manager and a
// panel size are known to be there, so a call that comes too early leaves the entry free for a
// later try.
void TavraSingleViewPanel::postReduced(SourceEntry& entry) {
    if (entry.reducedPosted || !VIF) return;
    const std::shared_ptr<TaskMng> manager = VIF->TaskManager();
    if (!manager || size().isEmpty()) return;
    entry.reducedPosted = true;
    // The reduced decode, its picture and its copy fitted to the panel in one task: neither the
    // arrival nor the stand-in's first paint converts or scales on the main thread. The source
    // belongs to the main thread: the task holds it weakly.
    const std::weak_ptr<PVTPictureSource> weak = entry.source;
    PVTPictureSource* key = entry.source.get();
    // The generation is noted here and compared twice, before decoding and again on arrival in
    // onReducedReady. A source that has moved on in between gets no outdated picture.
    const uint64_t generation = entry.source->Generation();
    const QSize panel = size();
    QPointer<TavraSingleViewPanel> self(this);
    auto task = std::make_shared<FunctionTask>(
        [weak, key, generation, panel, self](FunctionTask& task, const Variant&) {
            // The strong reference lasts through the decode. When the entry has been dropped, the
            // lock gives null and the task ends without posting anything.
            std::shared_ptr<PVTPictureSource> source = weak.lock();
            if (!source || task.IsCanceled() || source->Generation() != generation) return Variant();
            PVTPictureSource::ReducedPicture reduced = source->Reduced(panel);
            PicturePtr picture;
            QImage fitted;
            // A failed decode is posted too, with a null picture, because onReducedReady takes the
            // full size from the result whatever its status.
            if (reduced.status == PVTPictureSource::Status::Ok) picture = Picture::FromQImage(reduced.image);
            if (picture && !task.IsCanceled()) fitted = fittedReduced(*picture, reduced.fullSize, panel);
            MainThread::Post([self, key, generation, reduced = std::move(reduced), picture, fitted, panel,
                              source = std::move(source)]() mutable {
                if (self) self->onReducedReady(key, generation, reduced, picture, fitted, panel);
                // The worker's reference travelled here with the closure. If it is the last one,
                // the source is destroyed at this point on the main thread and not on the worker.
                source.reset();
            });
            return Variant();
        },
        QStringLiteral("TavraSingleViewPanel"));
    task->SetVisible(false);
    task->SetTaskPriority(PVTPictureSource::kReducedPriority);
    manager->AddTask(task);
}

// The target size comes from the full picture's size, not the reduced one's, so the copy matches
// what the panel will draw. If a 4000x3000 picture fits as 800x600, a reduced 1000x750 is scaled
// to 800x600, while a reduced picture of exactly 800x600 gives a null image because it needs no
// scaling.
QImage TavraSingleViewPanel::fittedReduced(const Picture& reduced, const QSize& fullSize, const QSize& panel) {
    const QSize size = KiriImgView::FittedSize(fullSize, panel, 1.0);
    if (reduced.IsNull() || size.isEmpty() || size == QSize(reduced.Width(), reduced.Height())) return QImage();
    // Scaled as the view's own cache scales (averaged down, bilinear up), on this thread alone.
    QImage fitted(size, QImage::Format_RGB32);
    if (fitted.isNull() || !KiriImgViewScaledCache::ScaleOnThisThread(reduced, fitted)) return QImage();
    return fitted;
}

void TavraSingleViewPanel::onReducedReady(PVTPictureSource* source, uint64_t generation,
                                          const PVTPictureSource::ReducedPicture& reduced, const PicturePtr& picture,
                                          const QImage& fitted, const QSize& panel) {
    SourceEntry* entry = nullptr;
    for (SourceEntry& e : m_sources)
        if (e.source.get() == source) entry = &e;
    if (!entry || generation != source->Generation()) return;
    // Stored before the status is looked at: the size alone is enough for prefetchIfFits, which
    // gives up by itself on an empty one.
    entry->fullSize = reduced.fullSize;
    if (reduced.status == PVTPictureSource::Status::Ok && picture) {
        entry->reduced = picture;
        entry->reducedFitted = fitted;
        entry->reducedFittedFor = panel;
    }
    const bool shown = LastF && LastF->GetFolderItem().NativePathBytes() == entry->path;
    // A neighbour: prefetchNeighbours could not judge its memory need before the size was known,
    // so the decision is made now.
    if (!shown) {
        prefetchIfFits(*entry);
        return;
    }
    // The shown item: the reduced picture stands in while the placeholder is still up.
    if (!TLoader || (IsStandIn() && Image() == entry->reduced)) return;
    if (showReduced(*entry)) KiriImgViewEdit::Redraw(nullptr);
}

bool TavraSingleViewPanel::showReduced(SourceEntry& entry) {
    if (!entry.reduced || entry.fullSize.isEmpty()) return false;
    SetImageStandIn(entry.reduced, entry.fullSize);
    fitToPanel();
    useReducedFitted(entry);
    SelectNone();
    ++m_reducedShown;
    return true;
}

// Hands over the worker's scaled copy only when it is exactly what would be drawn now. A copy made
// for an 800x600 panel is left aside once the panel is 900x600; the image itself stays as it was
// set.
void TavraSingleViewPanel::useReducedFitted(const SourceEntry& entry) {
    const PicturePtr& image = Image();
    if (entry.reducedFitted.isNull() || entry.reducedFittedFor != size() || !entry.reduced || !image) return;
    const QSize fitted = KiriImgView::FittedSize(entry.fullSize, size(), 1.0);
    if (entry.reducedFitted.size() != fitted) return;
    if (IsStandIn()) {
        // Another picture may be standing in, and this entry's copy must not be drawn in its
        // place.
        if (image != entry.reduced) return;
    } else {
        // The whole picture, fitted, is drawn from the reduced one where that has a pixel for
        // every pixel shown and the worker made no fitted copy of the whole picture.
        if (image->Image().size() != entry.fullSize || !entry.fitted.isNull()) return;
        // With a whole picture shown at 800x600, a reduced one of 1000x750 has enough pixels, but
        // one of 700x525 would have been enlarged and look softer than the whole picture does.
        if (entry.reduced->Width() < fitted.width() || entry.reduced->Height() < fitted.height()) return;
    }
    SetPrescaled(entry.reducedFitted);
}

// Works only while the panel is hidden. Each change of focus starts the timer afresh, and a
// visible panel, a missing folder or a number below 1 stops it.
void TavraSingleViewPanel::PrepareAhead(const TavraFolderPtr& folder, int32_t number) {
    if (!isHidden() || !folder || number < 1) {
        m_aheadTimer->stop();
        return;
    }
    // Refreshes that leave the focus where it was start nothing again.
    if (m_aheadFolder.lock() == folder && m_aheadNumber == number) return;
    // Held weakly, so a folder that goes away before the timer fires is not kept alive for a
    // preparation nobody needs.
    m_aheadFolder = folder;
    m_aheadNumber = number;
    m_aheadTimer->start();
}

// The conditions are tested again because the panel may have been shown, or the folder released,
// since PrepareAhead noted them.
void TavraSingleViewPanel::PrepareAheadNow() {
    m_aheadTimer->stop();
    const TavraFolderPtr folder = m_aheadFolder.lock();
    if (!isHidden() || !VIF || !folder) return;
    // This must come before neighbourPaths, which reads the panel's own Folder and not the one
    // noted by PrepareAhead.
    if (folder != Folder) SetFolder(folder);
    const TavraFilePtr item = folder->GetContentsAtNum(m_aheadNumber);
    if (!item || !item->Exists()) return;
    const FolderItem file = item->GetFolderItem();
    if (file.Directory() || !BasicFileInfo::FInfo_IsImageFile(file, false)) return;
    // The switch's one-time work too, while the grid is shown.
    prepareForSteps();
    // The item and its neighbours keep what they have (a single view left for the grid keeps its
    // pictures for a switch back); the others go.
    std::vector<QByteArray> keep = neighbourPaths(m_aheadNumber);
    // For item 5 of a longer folder the list is now 6, 4 and 5. The entries outside it are
    // cancelled before the new decode is queued.
    keep.push_back(file.NativePathBytes());
    keepSources(keep);
    // Coming back to an item whose entry was kept costs no second decode, as postReduced returns
    // at once for it.
    postReduced(sourceFor(*item));
}

// True when the reduced picture could be painted without scaling: it has the fitted size already,
// or the worker made a copy of that size for the present panel.
bool TavraSingleViewPanel::IsReducedReady(const FolderItem& file) const {
    return std::any_of(m_sources.begin(), m_sources.end(), [this, &file](const SourceEntry& entry) {
        if (entry.path != file.NativePathBytes() || !entry.reduced) return false;
        const QSize fitted = KiriImgView::FittedSize(entry.fullSize, size(), 1.0);
        return fitted == entry.reduced->Image().size() ||
               (entry.reducedFittedFor == size() && entry.reducedFitted.size() == fitted);
    });
}

// Shows a prefetched picture without a new load. False leaves the view unchanged, also when Full()
// yields nothing although the source reported itself ready.
bool TavraSingleViewPanel::showKeptFull(SourceEntry& entry) {
    if (!entry.source->IsFullReady()) return false;
    const PicturePtr picture = entry.source->Full();
    if (!picture) return false;
    SetImage(picture);
    if (entry.reduced) SetDisplayCopy(entry.reduced);
    fitToPanel();
    // Only after SetImage, because usePrescaled compares the image in the view with the entry's
    // full size.
    usePrescaled(entry);
    SelectNone();
    ++m_loadsShown;
    ++m_prefetchesShown;
    return true;
}

bool TavraSingleViewPanel::shownPictureWhole() const {
    return LastF && !TLoader && Image() && !IsStandIn() && Image() != m_placeholder;
}

std::vector<QByteArray> TavraSingleViewPanel::neighbourPaths(int32_t number) const {
    std::vector<QByteArray> paths;
    if (!Folder) return paths;
    // Numbers count from 1. In a folder of 10, item 10 has only neighbour 9 and item 1 only
    // neighbour 2.
    for (const int32_t n : {number + 1, number - 1}) {
        if (n < 1 || n > Folder->Count()) continue;
        if (const TavraFilePtr item = Folder->GetContentsAtNum(n)) paths.push_back(item->GetFolderItem().NativePathBytes());
    }
    return paths;
}

// Works in two steps for each neighbour: the first call posts its reduced stage, whose arrival
// goes on to prefetchIfFits; a later call for the same entry asks prefetchIfFits directly.
void TavraSingleViewPanel::prefetchNeighbours() {
    // The shown picture first: its own decode must not wait behind its neighbours'.
    if (!VIF || !Folder || !shownPictureWhole()) return;
    for (const int32_t n : {_FirstNum + 1, _FirstNum - 1}) {
        if (n < 1 || n > Folder->Count()) continue;
        const TavraFilePtr item = Folder->GetContentsAtNum(n);
        if (!item || !item->Exists()) continue;
        const FolderItem file = item->GetFolderItem();
        if (file.Directory() || !BasicFileInfo::FInfo_IsImageFile(file, false)) continue;
        SourceEntry& entry = sourceFor(*item);
        // Its size comes with the reduced stage, which prefetches it when it fits.
        if (!entry.reducedPosted)
            postReduced(entry);
        else
            prefetchIfFits(entry);
    }
}

// The started flag is set only when the prefetch really goes out, so an entry turned down for lack
// of room or because the shown picture was not whole yet can be tried again.
void TavraSingleViewPanel::prefetchIfFits(SourceEntry& entry) {
    if (entry.prefetchStarted || entry.fullSize.isEmpty() || !VIF || !shownPictureWhole()) return;
    if (entry.source->IsFullReady() || entry.source->IsLocked()) return;
    // Prefetches of the other neighbour still decoding are not counted by the registry yet.
    int64_t inFlight = 0;
    // The entry itself is left out of the sum, since PrefetchFits receives its size separately.
    for (const SourceEntry& other : m_sources)
        if (&other != &entry && other.prefetchStarted && other.source->IsLocked())
            inFlight += PVTPictureSource::PictureBytes(other.fullSize);
    if (!PVTPictureSource::PrefetchFits(entry.fullSize, inFlight)) return;
    const std::shared_ptr<TaskMng> manager = VIF->TaskManager();
    if (!manager) return;
    entry.prefetchStarted = true;
    ++m_prefetchesStarted;
    entry.source->Prefetch(manager);
}

// A null image means there is nothing to scale, either because the picture is shown at its own
// size or because the fitted size is empty.
QImage TavraSingleViewPanel::fittedCopy(const Picture& picture, const QSize& panel,
                                        KiriImgViewScaledCache::Urgency urgency) {
    const QSize size = KiriImgView::FittedSize(QSize(picture.Width(), picture.Height()), panel, 1.0);
    if (size.isEmpty() || size == QSize(picture.Width(), picture.Height())) return QImage();
    return KiriImgViewScaledCache::Fitted(picture, size, urgency);
}

// False only for a JPEG that is not progressive and whose header was read without error. A
// progressive JPEG, another format or an unreadable header all give true, so doubt leads to making
// the copy.
bool TavraSingleViewPanel::needsFittedCopy(const FolderItem& file) {
    const PVTPictureSource::Header header = PVTPictureSource::ReadHeader(file);
    return !(header.status == PVTPictureSource::Status::Ok && header.jpeg && !header.progressive);
}

// The counterpart of useReducedFitted for the whole picture. Only the resulting size counts here,
// not the panel's: if the panel is widened and the picture still fits as 800x600, the 800x600 copy
// stays usable.
void TavraSingleViewPanel::usePrescaled(const SourceEntry& entry) {
    const PicturePtr& image = Image();
    if (entry.fitted.isNull() || !image || IsStandIn() || image->Image().size() != entry.fullSize) return;
    if (entry.fitted.size() != KiriImgView::FittedSize(entry.fullSize, size(), 1.0)) return;
    SetPrescaled(entry.fitted);
}

// The address is only compared until an entry matches; the source is used after that, when the
// entry is known to hold it.
void TavraSingleViewPanel::onFullReady(PVTPictureSource* source, uint64_t generation, PVTPictureSource::Status status) {
    for (SourceEntry& entry : m_sources) {
        if (entry.source.get() != source) continue;
        // A neighbour's prefetched picture gets its fitted copy, so that its first paint scales nothing.
        const bool shown = LastF && LastF->GetFolderItem().NativePathBytes() == entry.path;
        if (!shown && entry.prefetchStarted && status == PVTPictureSource::Status::Ok &&
            generation == source->Generation())
            postFittedCopy(entry);
        return;
    }
}

void TavraSingleViewPanel::postFittedCopy(SourceEntry& entry) {
    if (!VIF || size().isEmpty()) return;
    const std::shared_ptr<TaskMng> manager = VIF->TaskManager();
    if (!manager) return;
    const std::weak_ptr<PVTPictureSource> weak = entry.source;
    PVTPictureSource* key = entry.source.get();
    // The size is copied here because the worker must not ask the widget. It goes back with the
    // result, so that onFittedReady can tell whether the panel has changed since.
    const QSize panel = size();
    QPointer<TavraSingleViewPanel> self(this);
    auto task = std::make_shared<FunctionTask>([weak, key, panel, self](FunctionTask& task, const Variant&) {
        std::shared_ptr<PVTPictureSource> source = weak.lock();
        if (!source || task.IsCanceled()) return Variant();
        // Stays null when Full() gives nothing or no scaling is needed; it is posted all the same
        // and onFittedReady drops it.
        QImage fitted;
        // Taken from the registry while it is scaled, then kept again.
        if (const PicturePtr picture = source->Full()) {
            fitted = fittedCopy(*picture, panel, KiriImgViewScaledCache::Urgency::Ahead);
            source->ReleaseFull();
        }
        // The source ends on the main thread should the panel have let go of it meanwhile.
        MainThread::Post([self, key, fitted, panel, source = std::move(source)]() mutable {
            if (self) self->onFittedReady(key, fitted, panel);
            source.reset();
        });
        return Variant();
    });
    task->SetVisible(false);
    task->SetTaskPriority(PVTPictureSource::kPrefetchPriority);
    manager->AddTask(task);
}

void TavraSingleViewPanel::onFittedReady(PVTPictureSource* source, const QImage& fitted, const QSize& panel) {
    if (fitted.isNull() || panel != size()) return;
    for (SourceEntry& entry : m_sources) {
        if (entry.source.get() != source) continue;
        entry.fitted = fitted;
        // The neighbour may have become the shown item during the scaling, and then its copy is
        // used at once. Otherwise it waits in the entry until showKeptFull takes it.
        if (LastF && LastF->GetFolderItem().NativePathBytes() == entry.path && !TLoader) {
            usePrescaled(entry);
            KiriImgViewEdit::Redraw(nullptr);
        }
        return;
    }
}
