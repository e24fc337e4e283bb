// The worker that makes the picture view's smaller copies.
#include "controls/KiriImgViewDisplayCopy.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "controls/KiriImgViewScaledCache.h"
#include "foundation/MainThread.h"

namespace {

// The weak owner does not keep the view's token alive, while the shared picture keeps its pixels
// alive until the reduction is done.
struct DisplayCopyJob {
    std::weak_ptr<void> owner;
    PicturePtr picture;
    QSize size;
    std::function<void(const QImage&)> done;
};

// Post queues jobs and one thread takes them in order; m_mutex guards the queue, the count and the
// stop flag, and is not held during a reduction.
class DisplayCopyWorker {
public:
    static DisplayCopyWorker& Shared() {
        static DisplayCopyWorker worker;
        return worker;
    }
    // Queued jobs are dropped, but the join waits for a reduction already running.
    ~DisplayCopyWorker() {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
            m_jobs.clear();
        }
        m_wake.notify_all();
        if (m_thread.joinable()) m_thread.join();
    }
    void Post(DisplayCopyJob job) {
        {
            std::lock_guard lock(m_mutex);
            if (m_stop) return;
            m_jobs.push_back(std::move(job));
            ++m_pending;
            // The thread starts with the first job; it waits for the mutex until this block ends,
            // so it finds the job queued.
            if (!m_thread.joinable()) m_thread = std::thread([this] { run(); });
        }
        m_wake.notify_one();
    }
    int Pending() {
        std::lock_guard lock(m_mutex);
        return m_pending;
    }

private:
    void run() {
        for (;;) {
            DisplayCopyJob job;
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [this] { return m_stop || !m_jobs.empty(); });
                if (m_stop) return;
                job = std::move(m_jobs.front());
                m_jobs.pop_front();
            }
            QImage copy;
            // A job whose view has gone, or moved on to another picture, costs nothing.
            if (!job.owner.expired())
                copy = KiriImgViewScaledCache::Fitted(*job.picture, job.size).convertToFormat(QImage::Format_ARGB32);
            // Released before the count falls, so the worker holds no picture once Pending gives
            // 0.
            job.picture.reset();
            if (!copy.isNull()) {
                // The owner is checked again on the main thread, since it may have gone during the
                // reduction.
                MainThread::Post([owner = job.owner, done = std::move(job.done), copy]() {
                    if (owner.lock()) done(copy);
                });
            }
            // Skipped jobs count down too; 0 means the answers were posted, not that done has run.
            std::lock_guard lock(m_mutex);
            --m_pending;
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<DisplayCopyJob> m_jobs;
    int m_pending = 0;
    bool m_stop = false;
    std::thread m_thread;
};

}  // namespace

// With least 1024 x 768, 4000 x 3000 gives 2000 x 1500, because the next half, 1000 x 750, is too
// small.
QSize KiriImgViewDisplayCopy::CopySize(const QSize& picture, const QSize& least) {
    QSize size = picture;
    QSize half((size.width() + 1) / 2, (size.height() + 1) / 2);
    // Halves round up, so a side of 1 stays 1; the tests for a smaller half end the loop there.
    while (half.width() >= least.width() && half.height() >= least.height() && half.width() < size.width() &&
           half.height() < size.height()) {
        size = half;
        half = QSize((size.width() + 1) / 2, (size.height() + 1) / 2);
    }
    return size == picture ? QSize() : size;
}

void KiriImgViewDisplayCopy::Post(const std::weak_ptr<void>& owner, const PicturePtr& picture, const QSize& size,
                                  std::function<void(const QImage& copy)> done) {
    // A request refused here never calls done.
    if (!picture || picture->IsNull() || size.isEmpty() || !done) return;
    DisplayCopyWorker::Shared().Post({owner, picture, size, std::move(done)});
}

int KiriImgViewDisplayCopy::Pending() { return DisplayCopyWorker::Shared().Pending(); }
