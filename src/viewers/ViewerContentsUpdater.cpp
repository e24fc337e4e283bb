#include "viewers/ViewerContentsUpdater.h"

#include <QCoreApplication>
#include <QEvent>
#include <QThread>

#include <algorithm>
#include <exception>
#include <functional>
#include <utility>
#include <vector>

#include "foundation/ErrMng.h"
#include "foundation/LogMng.h"
#include "foundation/MainThread.h"
#include "framework/Exceptions.h"
#include "framework/Picture.h"
#include "model/TavraFile.h"
#include "model/TavraFileView.h"
#include "model/TavraFolder.h"
#include "platform/FolderWatcher.h"
#include "tasks/TaskMng.h"
#include "viewers/FolderViewerMng.h"
#include "viewers/TLoadFilePreview.h"
#include "viewers/ViewerInterface.h"

namespace {
const QString kUpdaterSender = QStringLiteral("ViewerContentsUpdater");
const QString kUpdaterShortSender = QStringLiteral("VCU");
// Thumbnail work yields to the user's own: below the ordinary priority 5.
constexpr int32_t kUpdaterLoaderPriority = 3;
// Loader workers out of work wait this long for the next batch (a wheel step's) before their
// threads end: waking one costs a signal, starting one a new system thread.
constexpr int32_t kUpdaterLoaderLingerMs = 3000;
constexpr int kUpdaterFirstPeriodMs = 50;
constexpr int kUpdaterKickPeriodMs = 1;
constexpr int kUpdaterLoadingPeriodMs = 100;
constexpr int kUpdaterIdlePeriodMs = 500;

// The event that hands a rebuild's batch to the workers.
QEvent::Type UpdaterPostBatchEvent() {
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

// The icon size of the viewer's current page; 0 when it has none.
int32_t CurrentIconSize(ViewerInterface& viewer) {
    const ViewerWindowStatusPtr status = viewer.Status();
    if (!status || !status->StatusTable()) return 0;
    const ViewerStatusPtr page = status->StatusTable()->CrStatus();
    return page ? page->IconSize : 0;
}

// The rule of TLoadFilePreview: a stored preview whose long side is the cell's picture side.
bool PreviewFitsCell(TavraFile& file) {
    const PicturePtr stored = file.LoadedPreview();
    if (!stored) return false;
    const int32_t side = file.FileView()->ImgSize.load();
    return side > 0 && std::max(stored->Width(), stored->Height()) == side;
}
}  // namespace

ViewerContentsUpdater::ViewerContentsUpdater(std::shared_ptr<ViewerInterface> viewer, QObject* parent)
    : QObject(parent), LastRange(0, -1) {
    m_timer.setSingleShot(false);
    connect(&m_timer, &QTimer::timeout, this, &ViewerContentsUpdater::Fire);
    // Our thumbnailer decodes in this process, so one worker per core, all started by the post
    // that needs them (two workers were enough where a preview service decoded elsewhere).
    m_loader = TaskMng::Create(std::max(1, QThread::idealThreadCount()), kUpdaterLoaderPriority);
    m_loader->ShouldShowTaskViewer = false;
    m_loader->StartWorkersAtOnce = true;
    m_loader->IdleWorkerLingerMillSec = kUpdaterLoaderLingerMs;
    m_landing = std::make_shared<Landing>();
    m_landing->Owner = this;
    ViewerSelfInterface = std::move(viewer);
    if (!ViewerSelfInterface) return;
    m_watcher = &FolderWatcher::Shared();
    connect(m_watcher.data(), &FolderWatcher::FolderChanged, this, &ViewerContentsUpdater::OnFolderChanged);
    SetPeriod(kUpdaterFirstPeriodMs);
    try {
        LastTotalSeconds = ViewerSelfInterface->Folder()->GetLastUpdateTime();
    } catch (...) {
        const RuntimeException failure = ToRuntimeException(std::current_exception());
        ErrMng::LogError(kUpdaterSender, failure.Message());
    }
}

ViewerContentsUpdater::~ViewerContentsUpdater() {
    // A worker may still hold the landing a moment; a notice already posted finds no owner.
    m_landing->Owner = nullptr;
    m_pendingBatch.clear();
    if (m_loader) m_loader->CancelAllTask();
    GiveBackWatch();
}

void ViewerContentsUpdater::SetPeriod(int ms) {
    if (ms <= 0 || !ViewerSelfInterface) {
        m_timer.stop();
        return;
    }
    m_timer.start(ms);
}

int ViewerContentsUpdater::Period() const { return m_timer.isActive() ? m_timer.interval() : 0; }

bool ViewerContentsUpdater::IsStopped() const { return !ViewerSelfInterface; }

void ViewerContentsUpdater::Fire() {
    // Held locally: a redraw may run window code that lets the window go.
    const std::shared_ptr<ViewerInterface> viewer = ViewerSelfInterface;
    if (!viewer) return;
    try {
        if (viewer->IsClosed()) {
            Close();
            return;
        }
        // A batch still waiting for its turn runs from now on: the look below sees it running.
        PostPendingBatch();
        WatchShown(viewer->Folder()->GetFolderItem());
        // The change test always runs: it remembers the folder's time even when a rebuild is forced.
        const bool changed = IsChanged();
        if (changed || ForceUpdateNext) {
            // A folder without file-system item (a fresh page) has nothing to load.
            const bool hasItem = !viewer->Folder()->GetFolderItem().IsNull();
            ForceUpdateNext = false;
            if (hasItem) {
                Update();
                viewer->Redraw(true);
                return;
            }
        }
        if (m_isRunning) {
            viewer->Redraw(true);
            if (!m_loader || !m_loader->IsRunning()) {
                m_isRunning = false;
                LogMng::AddToLog(kUpdaterSender, QStringLiteral("EndUpdate"));
            }
        }
        // After the redraw, which asked for 1 ms through the window.
        SetPeriod(m_isRunning ? kUpdaterLoadingPeriodMs : kUpdaterIdlePeriodMs);
    } catch (...) {
        const RuntimeException failure = ToRuntimeException(std::current_exception());
        ErrMng::LogError(kUpdaterSender, failure.Message());
    }
}

bool ViewerContentsUpdater::IsChanged() {
    if (!ViewerSelfInterface) return false;
    ViewerInterface& viewer = *ViewerSelfInterface;
    const TavraFolderPtr folder = viewer.Folder();
    if (!folder || !folder->Exists()) return false;
    bool changed = folder->GetFolderItem().NativePathBytes() != LastFolderPath;
    if (!changed) changed = CurrentIconSize(viewer) != LastSize;
    if (!changed) {
        const KiriRange range = viewer.GetRange();
        changed = !LastRange.Equals(&range);
    }
    if (!changed) {
        // Lets the folder compare its recorded time with the disk's (and re-list when newer).
        viewer.Update();
        changed = folder->GetLastUpdateTime() != LastTotalSeconds;
    }
    // Remembered here, not by Update: a new folder time causes exactly one rebuild.
    LastTotalSeconds = folder->GetLastUpdateTime();
    return changed;
}

void ViewerContentsUpdater::Update() {
    const std::shared_ptr<ViewerInterface> viewer = ViewerSelfInterface;
    if (!viewer || !m_loader) return;
    const KiriRange range = viewer->GetRange();
    const TavraFolderPtr folder = viewer->Folder();
    if (!folder) return;
    const FolderItem item = folder->GetFolderItem();
    if (item.IsNull()) return;
    LogMng::AddToLog(kUpdaterShortSender, QStringLiteral("StartUpdate"));
    LastRange = range;
    LastFolderPath = item.NativePathBytes();
    LastSize = CurrentIconSize(*viewer);
    m_loader->CancelAllTask();

    // Numbers outside 1 ... Count have no item; Count lists an unlisted folder first.
    const int32_t first = std::max(range.StartPos, 1);
    const int32_t last = std::min(range.EndPos, folder->Count());
    std::vector<TaskPtr> batch;
    m_lastBatch.clear();
    // A landing of a task without viewer: one notice at a time reaches the main thread.
    const std::function<void()> notice = [weak = std::weak_ptr<Landing>(m_landing)] {
        const std::shared_ptr<Landing> landing = weak.lock();
        if (!landing || landing->Pending.exchange(true)) return;
        MainThread::Post([weak] {
            const std::shared_ptr<Landing> landed = weak.lock();
            if (!landed) return;
            landed->Pending.store(false);
            if (landed->Owner) emit landed->Owner->PreviewsLanded();
        });
    };
    if (last >= first) batch.reserve(size_t(last - first + 1));
    // In view order: the queue keeps it, so the first cells decode first.
    for (int32_t i = first; i <= last; ++i) {
        const TavraFilePtr file = folder->GetContentsAtNum(i);
        if (!file) continue;
        if (!FolderViewerMng::ShouldMakeThumbnail(file->GetFolderItem())) continue;
        // A stored preview that fits its cell leaves its task nothing to do; posting one per cell
        // in view at every step of a scroll only costs posts and cancels. The firing loop's
        // redraws stand in for a skipped EndPos task.
        if (PreviewFitsCell(*file)) continue;
        // Only the item numbered exactly EndPos carries the viewer; the firing loop's redraws
        // cover a batch whose last item is missing or skipped.
        const bool carries = i == range.EndPos;
        auto task = std::make_shared<TLoadFilePreview>(file, carries ? viewer : nullptr);
        if (!carries) task->SetLandingNotice(notice);
        batch.push_back(std::move(task));
        m_lastBatch.push_back({i, carries});
    }
    LogMng::AddToLog(kUpdaterShortSender, QStringLiteral("AddTasks : ") + QString::number(batch.size()));
    // Behind the paint this change asked for (see the header).
    m_pendingBatch = std::move(batch);
    if (!m_pendingBatch.empty() && !m_pendingPosted) {
        m_pendingPosted = true;
        QCoreApplication::postEvent(this, new QEvent(UpdaterPostBatchEvent()), Qt::LowEventPriority);
    }
    m_isRunning = true;
    const int32_t page = std::max(0, range.EndPos - range.StartPos + 1);
    KeepPictures(folder, std::max(1, range.StartPos - page), range.EndPos + page);
}

void ViewerContentsUpdater::PostPendingBatch() {
    if (m_pendingBatch.empty()) return;
    std::vector<TaskPtr> batch = std::exchange(m_pendingBatch, {});
    if (m_loader) m_loader->AddTasks(batch);
}

bool ViewerContentsUpdater::event(QEvent* event) {
    if (event->type() != UpdaterPostBatchEvent()) return QObject::event(event);
    m_pendingPosted = false;
    PostPendingBatch();
    return true;
}

void ViewerContentsUpdater::KeepPictures(const std::shared_ptr<TavraFolder>& folder, int32_t first, int32_t last) {
    if (m_keptFolder.lock() == folder) {
        const int32_t end = std::min(m_keptLast, folder->Count());
        for (int32_t i = std::max(m_keptFirst, 1); i <= end; ++i) {
            if (i >= first && i <= last) continue;
            if (const TavraFilePtr file = folder->GetContentsAtNum(i)) file->ReleaseImg();
        }
    }
    m_keptFolder = folder;
    m_keptFirst = first;
    m_keptLast = last;
}

void ViewerContentsUpdater::WatchShown(const FolderItem& folder) {
    const QByteArray path = folder.IsNull() ? QByteArray() : folder.NativePathBytes();
    if (path == m_watchedPath || (!path.isEmpty() && path == m_refusedPath)) return;
    GiveBackWatch();
    m_refusedPath.clear();
    if (path.isEmpty() || !m_watcher) return;
    switch (m_watcher->Watch(folder)) {
    case FolderWatcher::WatchResult::Watched:
        m_watchedPath = path;
        // Changes made before the watch are left to the time test of this very firing.
        break;
    case FolderWatcher::WatchResult::Failed:
        m_refusedPath = path;
        break;
    case FolderWatcher::WatchResult::CapReached:
        break;
    }
}

void ViewerContentsUpdater::GiveBackWatch() {
    if (m_watchedPath.isEmpty()) return;
    if (m_watcher) m_watcher->Unwatch(FolderItem::FromNativeBytes(m_watchedPath));
    m_watchedPath.clear();
}

void ViewerContentsUpdater::OnFolderChanged(const FolderItem& folder, bool) {
    // Paths compare exactly: a folder that differs in letter case is another folder.
    if (m_watchedPath.isEmpty() || !ViewerSelfInterface || folder.NativePathBytes() != m_watchedPath) return;
    SetPeriod(kUpdaterKickPeriodMs);
}

void ViewerContentsUpdater::Close() {
    GiveBackWatch();
    m_timer.stop();
    m_pendingBatch.clear();
    if (m_loader) m_loader->CancelAllTask();
    m_loader.reset();
    ViewerSelfInterface.reset();
}
