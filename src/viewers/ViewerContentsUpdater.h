#pragma once
// The contents updater of a folder window: a repeating timer on the main thread that watches what
// the window shows (folder, icon size, items in view, the folder's modification time on disk) and,
// when that changes, replaces the window's queued thumbnail work by one TLoadFilePreview task per
// item in view. While the tasks run it has the window refreshed every 100 ms so finished
// thumbnails appear; when idle it looks again every 500 ms.
//
// The shown folder is watched through the program's FolderWatcher (one reference, moved along
// when the window shows another folder, given back at Close): a change reported there sets the
// period to 1 ms, so that the next firing's time test re-lists the folder at once. A folder the
// watcher refuses (its cap reached, or the kernel's refusal) keeps the 500 ms time test alone; at
// the cap it is asked again at every firing, since a watch may have come free.
//
// Item pictures stay for the cells within one page of the range in view: each rebuild lets the
// items that scrolled further away in the same folder give theirs up (made again on demand), so a
// folder scrolled through holds three pages of pictures, not all of them. Only the items of the
// previous kept stretch are looked at. Other folders of the history are ViewerPictureKeeper's.
//
// A rebuild cancels the old tasks at once but hands the new batch to the workers one turn of the
// event loop later, behind the paint the same change asked for (a low-priority posted event,
// queued after the window's update request): decoding thumbnails on every core would otherwise
// slow the frame that shows the step. A firing before that turn hands the batch over first.
//
// Ownership: made by ViewerBaseWindow::Init as a child of the window; holds the viewer until it
// sees it closed (Close), and owns the window's thumbnail task manager.
// Threads: main thread only. The thumbnail tasks run on the manager's workers (low priority, one
// per core) and reach back only through TavraFile's cell mark and ViewerInterface::Redraw, both of
// which are safe from any thread.
// Failures: nothing raises; a folder without file-system item is simply not looked at.
#include "foundation/KiriRange.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class FolderItem;
class FolderWatcher;
class Task;
class TaskMng;
class TavraFolder;
class ViewerInterface;

class ViewerContentsUpdater : public QObject {
    Q_OBJECT

public:
    explicit ViewerContentsUpdater(std::shared_ptr<ViewerInterface> viewer, QObject* parent = nullptr);
    ~ViewerContentsUpdater() override;

    // Restarts the repeating timer with that period; 0 or less stops it.
    void SetPeriod(int ms);
    // The current period; 0 when stopped.
    int Period() const;
    // Rebuilds the thumbnail queue for the items in view now.
    void Update();
    // What one firing of the timer does.
    void Fire();
    // True once the updater has let go of its viewer (it never fires again).
    bool IsStopped() const;

    // Rebuild at the next firing even when nothing in view changed.
    bool ForceUpdateNext = false;
    // Copy of the skip setting at binding time; each rebuild reads the setting itself.
    bool ShouldSkipNonImg = false;

    // For owners and tests.
    // One task of the last batch: its item number and whether it carries the viewer.
    struct BatchEntry {
        int32_t number = 0;
        bool carriesViewer = false;
    };
    std::shared_ptr<TaskMng> LoaderTM() const { return m_loader; }
    bool IsRunning() const { return m_isRunning; }
    const std::vector<BatchEntry>& LastBatch() const { return m_lastBatch; }
    // The folder whose watch the updater holds (native bytes); empty when it holds none.
    const QByteArray& WatchedFolderPath() const { return m_watchedPath; }
    // Hands the last rebuild's batch to the workers now if it still waits for its turn.
    void PostPendingBatch();

signals:
    // New previews were stored by tasks that carry no viewer (handed to the main thread, several
    // landings coalesced into one): the window may make their cells ready off the frame.
    void PreviewsLanded();

protected:
    bool event(QEvent* event) override;

private:
    bool IsChanged();
    void Close();
    // Moves the watch to the shown folder (null item: none) when it is not there yet.
    void WatchShown(const FolderItem& folder);
    void GiveBackWatch();
    void OnFolderChanged(const FolderItem& folder, bool namesChanged);
    // Releases the pictures of the items of the last kept stretch outside first ... last, and
    // keeps that stretch of the folder next.
    void KeepPictures(const std::shared_ptr<TavraFolder>& folder, int32_t first, int32_t last);

    std::shared_ptr<ViewerInterface> ViewerSelfInterface;
    // The tasks' way back to PreviewsLanded: a landing posts one notice to the main thread until
    // that notice has run. Owner is read and cleared on the main thread only.
    struct Landing {
        std::atomic<bool> Pending{false};
        ViewerContentsUpdater* Owner = nullptr;
    };
    std::shared_ptr<Landing> m_landing;
    QByteArray LastFolderPath;  // bytes: paths compare exactly, letter case counting
    KiriRange LastRange;
    bool m_isRunning = false;
    std::shared_ptr<TaskMng> m_loader;
    int32_t LastSize = 0;
    double LastTotalSeconds = 0;
    std::vector<BatchEntry> m_lastBatch;
    std::vector<std::shared_ptr<Task>> m_pendingBatch;  // the rebuild's batch before its turn
    bool m_pendingPosted = false;
    QTimer m_timer;
    QPointer<FolderWatcher> m_watcher;
    QByteArray m_watchedPath;  // holds one reference on the watcher
    QByteArray m_refusedPath;  // the kernel refused it: not asked again while it is shown
    std::weak_ptr<TavraFolder> m_keptFolder;
    int32_t m_keptFirst = 1;
    int32_t m_keptLast = 0;
};
