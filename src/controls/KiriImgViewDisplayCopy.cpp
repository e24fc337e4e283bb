// The jobs that make the picture view's smaller copies.
#include "controls/KiriImgViewDisplayCopy.h"

#include <mutex>

#include "controls/KiriImgViewScaledCache.h"
#include "foundation/MainThread.h"
#include "framework/ParallelJobs.h"

namespace {

// The weak owner does not keep the view's token alive, while the shared picture keeps its pixels
// alive until the reduction is done.
struct DisplayCopyJob {
    std::weak_ptr<void> owner;
    PicturePtr picture;
    QSize size;
    std::function<void(const QImage&)> done;
};

// The copies are jobs on the program's pool; the group waits for those under way when the
// program ends.
class DisplayCopies {
public:
    static DisplayCopies& Shared() {
        static DisplayCopies copies;
        return copies;
    }
    void Post(DisplayCopyJob job) {
        {
            std::lock_guard lock(m_mutex);
            ++m_pending;
        }
        m_jobs.Start([this, job = std::move(job)]() mutable { make(job); });
    }
    int Pending() {
        std::lock_guard lock(m_mutex);
        return m_pending;
    }

private:
    void make(DisplayCopyJob& job) {
        QImage copy;
        // A job whose view has gone, or moved on to another picture, costs nothing.
        if (!job.owner.expired())
            copy = KiriImgViewScaledCache::Fitted(*job.picture, job.size).convertToFormat(QImage::Format_ARGB32);
        job.picture.reset();
        if (!copy.isNull()) {
            MainThread::Post([owner = job.owner, done = std::move(job.done), copy]() {
                if (owner.lock()) done(copy);
            });
        }
        std::lock_guard lock(m_mutex);
        --m_pending;
    }

    std::mutex m_mutex;
    int m_pending = 0;  // guarded by m_mutex
    ParallelJobs::Group m_jobs;  // the last member: it goes first, waiting for the copies under way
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
    if (!picture || picture->IsNull() || size.isEmpty() || !done) return;
    DisplayCopies::Shared().Post({owner, picture, size, std::move(done)});
}

int KiriImgViewDisplayCopy::Pending() { return DisplayCopies::Shared().Pending(); }
