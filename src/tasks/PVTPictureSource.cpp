#include "tasks/PVTPictureSource.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <utility>
#include <vector>

#include "foundation/ErrMng.h"
#include "foundation/MainThread.h"
#include "tasks/PVTPictureDecode.h"
#include "imaging/PixelPool.h"
#include "tasks/CPicMng.h"
#include "tasks/CPicture.h"
#include "tasks/FunctionTask.h"
#include "tasks/PictureMemoryMng.h"
#include "tasks/TaskMng.h"

using Status = PVTPictureSource::Status;

namespace {

const QString kSourceSender = QStringLiteral("PVTPictureSource");

// A picture is kept only while all picture memory stays below the share of the budget at which
// the registry's eviction pass starts: keeping a picture for a later visit never makes the
// registry write out an edited state.
constexpr double kKeepShare = 0.9;

// The handles of every source's kept picture, for KeptBytes: the registry may drop one at any
// time, so the sum is taken from the registry when asked.
std::mutex g_keptMutex;
std::vector<const CPicture*> g_keptHandles;

void addKept(const CPicture* handle) {
    std::lock_guard lock(g_keptMutex);
    g_keptHandles.push_back(handle);
}

void removeKept(const CPicture* handle) {
    std::lock_guard lock(g_keptMutex);
    std::erase(g_keptHandles, handle);
}

bool roomToKeep(int64_t bytes) {
    return double(PictureMemoryMng::GetTotalAllocatedMemoryByte() + bytes) <=
           kKeepShare * double(CPicMng::GetMaxMemSizeByte());
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The shared state of a source and its decodes.
//
// The result of the current generation is one of: `full`, a decoded picture nobody has taken yet
// (held); `kept`, a picture registered with the picture registry as released and reloadable (the
// registry counts it in the budget and drops it first when memory runs short); or `handed`, a
// picture the owner took (its stack holds it): only a weak reference, so that the registry's
// eviction of the stack's state really frees the pixels. A result whose picture has gone is
// forgotten, and the next ask decodes the file again.

struct PVTPictureSource::State {
    enum Phase : int { Queued, Running, Done };
    struct Job {
        uint64_t generation = 0;
        bool prefetch = false;  // guarded by the state's mutex
        std::atomic<int> phase{Queued};
        std::atomic<bool> cancel{false};
        std::vector<std::weak_ptr<Task>> tasks;  // guarded by the state's mutex
    };

    explicit State(const FolderItem& f) : file(f) {}
    ~State() {
        if (kept) removeKept(kept.get());
    }

    const FolderItem file;
    mutable std::mutex mutex;
    std::condition_variable finished;
    uint64_t generation = 1;
    std::shared_ptr<Job> job;          // the decode of the current generation, until it ends
    uint64_t resultGeneration = 0;     // the generation of the result below
    Status fullStatus = Status::Pending;
    PicturePtr full;
    std::unique_ptr<CPicture> kept;    // listed in g_keptHandles while here
    std::weak_ptr<Picture> handed;

    // Main thread only.
    bool alive = true;
    FullReadyCallback onFull;
    ReducedReadyCallback onReduced;

    // With the mutex held. Handles let go here are destroyed by the caller after the lock (their
    // pictures are freed there).
    void forget(std::vector<std::unique_ptr<CPicture>>& out) {
        unkeep(out);
        full.reset();
        handed.reset();
        fullStatus = Status::Pending;
        resultGeneration = 0;
    }
    void unkeep(std::vector<std::unique_ptr<CPicture>>& out) {
        if (!kept) return;
        removeKept(kept.get());
        out.push_back(std::move(kept));
    }
    bool pictureThere() const {
        return full || (kept && !kept->Dropped()) || !handed.expired();
    }
    // A result of the current generation that is still there (a failure counts as one).
    bool haveResult(std::vector<std::unique_ptr<CPicture>>& out) {
        if (resultGeneration != generation || fullStatus == Status::Pending) return false;
        if (fullStatus != Status::Ok || pictureThere()) return true;
        forget(out);
        return false;
    }
    // The picture of a result (haveResult true), the owner's from here on: the source keeps only
    // a weak reference. nullptr for a failure, or when the picture went meanwhile (forgotten).
    PicturePtr take(std::vector<std::unique_ptr<CPicture>>& out) {
        if (fullStatus != Status::Ok) return nullptr;
        PicturePtr picture;
        if (full) {
            picture = std::move(full);
            full.reset();
        } else if (kept) {
            picture = kept->Picture(true);
            unkeep(out);
        } else {
            picture = handed.lock();
        }
        if (!picture) {
            forget(out);
            return nullptr;
        }
        handed = picture;
        return picture;
    }

    // A registry handle for a kept picture: released (written out first) and reloadable (dropped,
    // never written).
    static std::unique_ptr<CPicture> releasedHandle(const PicturePtr& picture) {
        auto handle = std::make_unique<CPicture>(picture);
        handle->SetReloadable(true);
        handle->Release();
        return handle;
    }
    void adoptKept(std::unique_ptr<CPicture> handle) {
        addKept(handle.get());
        kept = std::move(handle);
    }

    // Keeps the picture as the current generation's released result while the budget has room;
    // otherwise the result is forgotten. Registers it without the mutex (the registry's pass may
    // write other pictures out meanwhile).
    static void keep(const std::shared_ptr<State>& state, PicturePtr picture, uint64_t generation) {
        std::vector<std::unique_ptr<CPicture>> gone;
        if (!picture) return;
        std::unique_ptr<CPicture> handle;
        if (roomToKeep(picture->SizeInBytes())) handle = releasedHandle(picture);
        {
            std::lock_guard lock(state->mutex);
            if (state->generation != generation || state->job) {
                // A new generation, or a decode of this one under way: it gives the result.
                gone.push_back(std::move(handle));
            } else if (!handle || !handle->Initted()) {
                gone.push_back(std::move(handle));
                state->forget(gone);
            } else {
                state->forget(gone);
                state->adoptKept(std::move(handle));
                state->fullStatus = Status::Ok;
                state->resultGeneration = generation;
            }
        }
        // The kept picture's only holder is now the registry.
        picture.reset();
        gone.clear();
        PixelPool::Trim();
    }

    // A decode ended (on the thread that ran it): the result is adopted when it belongs to the
    // current generation, and the main thread is told. A prefetched picture nobody asked for yet
    // is kept (registered before it is published, without the mutex).
    static void finish(const std::shared_ptr<State>& state, const std::shared_ptr<Job>& job,
                       PVTPictureDecode::FullResult result) {
        bool prefetch = false;
        {
            std::lock_guard lock(state->mutex);
            prefetch = job->prefetch;
        }
        std::unique_ptr<CPicture> handle;
        if (prefetch && result.status == Status::Ok && result.picture && !job->cancel.load() &&
            roomToKeep(result.picture->SizeInBytes()))
            handle = releasedHandle(result.picture);
        bool adopted = false;
        std::vector<std::unique_ptr<CPicture>> gone;
        {
            std::lock_guard lock(state->mutex);
            job->phase.store(Done);
            const bool current = state->job == job;
            // A decode that ended without a result (a manager cancelled its task) leaves no job
            // behind: the next StartFull or WaitFull starts another.
            if (current) state->job.reset();
            if (current && job->generation == state->generation && !job->cancel.load() &&
                result.status != Status::Canceled) {
                state->forget(gone);
                state->fullStatus = result.status;
                state->resultGeneration = job->generation;
                if (!job->prefetch || result.status != Status::Ok) {
                    state->full = result.picture;
                } else if (handle && handle->Initted()) {
                    state->adoptKept(std::move(handle));
                } else {
                    state->forget(gone);  // no room to keep it
                }
                adopted = true;
            }
            gone.push_back(std::move(handle));
        }
        result.picture.reset();
        gone.clear();
        state->finished.notify_all();
        if (!adopted) return;
        const uint64_t generation = job->generation;
        const Status status = result.status;
        MainThread::Post([state, generation, status] {
            if (!state->alive || !state->onFull) return;
            {
                std::lock_guard lock(state->mutex);
                if (state->generation != generation) return;
            }
            state->onFull(generation, status);
        });
    }

    // Runs the job unless another thread took it first.
    static void run(const std::shared_ptr<State>& state, const std::shared_ptr<Job>& job) {
        int expected = Queued;
        if (!job->phase.compare_exchange_strong(expected, Running)) return;
        finish(state, job, PVTPictureDecode::Full(state->file, &job->cancel));
    }
};

PVTPictureSource::PVTPictureSource(const FolderItem& file) : m_state(std::make_shared<State>(file)) {}

PVTPictureSource::~PVTPictureSource() {
    Cancel();
    m_state->alive = false;
    m_state->onFull = nullptr;
    m_state->onReduced = nullptr;
}

const FolderItem& PVTPictureSource::File() const { return m_state->file; }

PVTPictureSource::Header PVTPictureSource::ReadHeader(const FolderItem& file) { return PVTPictureDecode::ReadHeader(file); }

PVTPictureSource::ReducedPicture PVTPictureSource::Reduced(QSize fitTo) const { return reducedOf(m_state->file, fitTo); }

PVTPictureSource::ReducedPicture PVTPictureSource::reducedOf(const FolderItem& file, QSize fitTo) {
    return PVTPictureDecode::Reduced(file, fitTo);
}

uint64_t PVTPictureSource::StartReduced(const std::shared_ptr<TaskMng>& manager, QSize fitTo) {
    const uint64_t generation = Generation();
    if (!manager) return generation;
    std::shared_ptr<State> state = m_state;
    auto task = std::make_shared<FunctionTask>([state, generation, fitTo](FunctionTask& self, const Variant&) {
        if (self.IsCanceled()) return Variant();
        {
            std::lock_guard lock(state->mutex);
            if (state->generation != generation) return Variant();
        }
        const PVTPictureSource::ReducedPicture reduced = reducedOf(state->file, fitTo);
        MainThread::Post([state, generation, reduced] {
            if (!state->alive || !state->onReduced) return;
            {
                std::lock_guard lock(state->mutex);
                if (state->generation != generation) return;
            }
            state->onReduced(generation, reduced);
        });
        return Variant();
    });
    task->SetVisible(false);
    task->SetTaskPriority(kReducedPriority);
    manager->AddTask(task);
    return generation;
}

uint64_t PVTPictureSource::StartFull(const std::shared_ptr<TaskMng>& manager) { return post(manager, false); }

uint64_t PVTPictureSource::Prefetch(const std::shared_ptr<TaskMng>& manager) { return post(manager, true); }

uint64_t PVTPictureSource::post(const std::shared_ptr<TaskMng>& manager, bool prefetch) {
    std::shared_ptr<State> state = m_state;
    std::shared_ptr<State::Job> job;
    uint64_t generation = 0;
    std::vector<std::unique_ptr<CPicture>> gone;  // destroyed after the lock
    {
        std::lock_guard lock(state->mutex);
        generation = state->generation;
        if (state->haveResult(gone)) {
            // Asked for in earnest: a kept picture is held again for the owner's next look, so
            // the registry cannot drop it first.
            if (!prefetch && state->kept) {
                PicturePtr picture = state->kept->Picture(true);
                state->unkeep(gone);
                if (picture) {
                    state->full = std::move(picture);
                    return generation;
                }
                state->forget(gone);
            } else {
                return generation;
            }
        }
        if (!manager) return generation;
        if (state->job && state->job->phase.load() != State::Queued) return generation;
        if (!state->job) {
            state->job = std::make_shared<State::Job>();
            state->job->generation = generation;
            state->job->prefetch = prefetch;
        } else if (!prefetch) {
            // A queued prefetch (or a task a manager dropped unrun) is posted again at full
            // priority; whichever task comes first runs the decode.
            state->job->prefetch = false;
        } else {
            return generation;
        }
        job = state->job;
    }
    auto task = std::make_shared<FunctionTask>([state, job](FunctionTask&, const Variant&) {
        State::run(state, job);
        return Variant();
    });
    task->OnCanceled = [job](FunctionTask&) { job->cancel.store(true); };
    task->SetVisible(false);
    task->SetTaskPriority(prefetch ? kPrefetchPriority : kFullPriority);
    {
        std::lock_guard lock(state->mutex);
        job->tasks.push_back(task);
    }
    manager->AddTask(task);
    return generation;
}

int64_t PVTPictureSource::PictureBytes(const QSize& size) {
    if (size.isEmpty()) return 0;
    return int64_t(size.width()) * size.height() * 4;
}

bool PVTPictureSource::PrefetchFits(const QSize& fullSize, int64_t inFlight) {
    const int64_t bytes = PictureBytes(fullSize);
    return bytes > 0 && PictureMemoryMng::GetTotalAllocatedMemoryByte() + inFlight + bytes <= CPicMng::GetMaxMemSizeByte();
}

void PVTPictureSource::Cancel() {
    std::vector<TaskPtr> tasks;
    std::vector<std::unique_ptr<CPicture>> gone;
    PicturePtr dropped;
    {
        std::lock_guard lock(m_state->mutex);
        ++m_state->generation;
        if (m_state->job) {
            m_state->job->cancel.store(true);
            for (const auto& weak : m_state->job->tasks)
                if (TaskPtr t = weak.lock()) tasks.push_back(std::move(t));
            m_state->job.reset();
        }
        dropped = std::move(m_state->full);
        m_state->forget(gone);
    }
    m_state->finished.notify_all();
    for (const TaskPtr& t : tasks) t->ReqCancel();
}

uint64_t PVTPictureSource::Generation() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->generation;
}

bool PVTPictureSource::IsLocked() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->job != nullptr;
}

bool PVTPictureSource::IsFullReady() const {
    std::vector<std::unique_ptr<CPicture>> gone;
    std::lock_guard lock(m_state->mutex);
    return m_state->haveResult(gone) && m_state->fullStatus == Status::Ok;
}

PicturePtr PVTPictureSource::Full() const {
    std::vector<std::unique_ptr<CPicture>> gone;
    std::lock_guard lock(m_state->mutex);
    if (!m_state->haveResult(gone)) return nullptr;
    return m_state->take(gone);
}

PVTPictureSource::Status PVTPictureSource::FullStatus() const {
    std::vector<std::unique_ptr<CPicture>> gone;
    std::lock_guard lock(m_state->mutex);
    return m_state->haveResult(gone) ? m_state->fullStatus : Status::Pending;
}

PicturePtr PVTPictureSource::WaitFull() { return waitFull(false); }

PicturePtr PVTPictureSource::WaitFullUnlessCanceled() { return waitFull(true); }

PicturePtr PVTPictureSource::waitFull(bool thisGenerationOnly) {
    Q_ASSERT_X(!MainThread::IsMainThread(), "PVTPictureSource::WaitFull", "the main thread never waits for a decode");
    if (MainThread::IsMainThread()) {
        ErrMng::LogError(kSourceSender, QStringLiteral("WaitFull on the main thread"));
        return Full();
    }
    const std::shared_ptr<State>& state = m_state;
    std::vector<std::unique_ptr<CPicture>> gone;  // destroyed after the lock (declared before it)
    std::unique_lock lock(state->mutex);
    const uint64_t generation = state->generation;
    for (;;) {
        if (thisGenerationOnly && state->generation != generation) return nullptr;
        if (state->haveResult(gone)) {
            if (PicturePtr picture = state->take(gone)) return picture;
            if (state->fullStatus != Status::Pending) return nullptr;  // a failure
            continue;  // the picture went meanwhile: decode again
        }
        std::shared_ptr<State::Job> job = state->job;
        if (!job) {
            // Nothing posted: decode here.
            job = std::make_shared<State::Job>();
            job->generation = state->generation;
            state->job = job;
        }
        int expected = State::Queued;
        if (job->phase.compare_exchange_strong(expected, State::Running)) {
            lock.unlock();
            gone.clear();
            State::finish(state, job, PVTPictureDecode::Full(state->file, &job->cancel));
            lock.lock();
            continue;
        }
        // Another worker decodes it: wait until it ends or a new generation starts.
        state->finished.wait(lock, [&] { return job->phase.load() == State::Done || state->job != job; });
    }
}

void PVTPictureSource::ReleaseFull() {
    PicturePtr picture;
    uint64_t generation = 0;
    {
        std::vector<std::unique_ptr<CPicture>> gone;
        std::lock_guard lock(m_state->mutex);
        if (!m_state->haveResult(gone) || m_state->kept) return;
        picture = m_state->take(gone);
        generation = m_state->generation;
    }
    State::keep(m_state, std::move(picture), generation);
}

bool PVTPictureSource::TrimIfOverBudget() {
    std::vector<std::unique_ptr<CPicture>> gone;  // destroyed after the lock
    std::lock_guard lock(m_state->mutex);
    if (!m_state->kept) return false;
    if (PictureMemoryMng::GetTotalAllocatedMemoryByte() <= CPicMng::GetMaxMemSizeByte()) return false;
    m_state->forget(gone);
    return true;
}

void PVTPictureSource::SetOnFullReady(FullReadyCallback callback) { m_state->onFull = std::move(callback); }

void PVTPictureSource::SetOnReducedReady(ReducedReadyCallback callback) { m_state->onReduced = std::move(callback); }

int64_t PVTPictureSource::KeptBytes() {
    int64_t bytes = 0;
    std::lock_guard lock(g_keptMutex);
    for (const CPicture* handle : g_keptHandles)
        if (handle->IsOnMemory()) bytes += handle->MemSize();
    return bytes;
}

int PVTPictureSource::PooledBufferCount() { return PixelPool::FreeCount(); }

int64_t PVTPictureSource::PooledBufferBytes() { return PixelPool::FreeBytes(); }
