#include "platform/SpotlightWalkEngine.h"

#include <QCoreApplication>
#include <QDir>
#include <QMetaObject>

#include "framework/ParallelJobs.h"
#include "framework/TsanAnnotations.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <mutex>
#include <set>
#include <thread>
#include <utility>

struct SpotlightWalkEngine::State {
    // Set once in Start, read only afterwards.
    QString keyword;
    // Empty means that names are compared as Unicode text instead.
    QByteArray keywordAsciiLower;  // set when the keyword is plain ASCII: matched on the bytes
    std::function<bool(const QString&)> isPicture;
    uint64_t device = 0;
    int maxResults = 1000;

    // Atomic, so that a worker can test it for each entry of a listing without taking the mutex.
    std::atomic<bool> stop{false};

    ParallelJobs::Group* jobs = nullptr;  // the engine's; it waits for every job before it goes
    int jobLimit = 1;                      // jobs of the walk at a time

    std::mutex mutex;
    std::deque<QByteArray> folders;          // paths still to list
    std::set<std::pair<uint64_t, uint64_t>> seen;  // device, inode of folders queued
    int waiting = 0;                         // jobs started that have not taken their folder yet
    int busy = 0;                            // jobs listing a folder
    int found = 0;                           // matches taken so far
    bool finished = false;
    bool deliveryQueued = false;
    SpotlightItems pending;

    // Main thread only.
    bool alive = true;
    // Several drains can see `finished`: workers still listing when the limit is reached queue
    // another one. This keeps Completed to a single call.
    bool completedSent = false;
    Sink sink;
};

namespace {

// Compares bytes when both keyword and name are ASCII, which avoids building a QString for each
// name. A name with other characters takes the Unicode path even for an ASCII keyword, because
// some of them fold to ASCII letters: the Kelvin sign matches "k".
bool WalkNameMatches(const SpotlightWalkEngine::State& s, std::string_view name) {
    if (!s.keywordAsciiLower.isEmpty()) {
        const size_t n = size_t(s.keywordAsciiLower.size());
        bool ascii = true;
        for (const char c : name)
            if (static_cast<unsigned char>(c) >= 0x80) {
                ascii = false;
                break;
            }
        if (ascii) {
            if (name.size() < n) return false;
            const char* k = s.keywordAsciiLower.constData();
            // For "MyCat.png" (9 bytes) and the keyword "cat", i may run from 0 to 6; the match is
            // at 2, where 'C' is lowered before the comparison.
            for (size_t i = 0; i + n <= name.size(); ++i) {
                size_t j = 0;
                while (j < n) {
                    char c = name[i + j];
                    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
                    if (c != k[j]) break;
                    ++j;
                }
                if (j == n) return true;
            }
            return false;
        }
    }
    return QString::fromUtf8(name.data(), qsizetype(name.size())).contains(s.keyword, Qt::CaseInsensitive);
}

// Queues one drain of the found items on the main thread unless one is queued already.
// Called with the mutex held.
void WalkQueueDelivery(const std::shared_ptr<SpotlightWalkEngine::State>& state) {
    if (state->deliveryQueued) return;
    state->deliveryQueued = true;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    QMetaObject::invokeMethod(
        app,
        TsanAnnotations::HandOver([state] {
            SpotlightItems batch;
            bool finished = false;
            {
                const std::lock_guard<std::mutex> lock(state->mutex);
                batch.swap(state->pending);
                finished = state->finished;
                // Cleared under the same lock as the swap: an item added later finds the flag down
                // and queues a new drain, so none is left behind.
                state->deliveryQueued = false;
            }
            if (!state->alive) return;
            if (!batch.empty() && state->sink.Changed) state->sink.Changed(std::move(batch), {}, {});
            // `alive` is tested again because the Changed handler may have called Stop.
            if (finished && state->alive && !state->completedSent) {
                state->completedSent = true;
                if (state->sink.Completed) state->sink.Completed();
            }
        }),
        Qt::QueuedConnection);
}

// How many more jobs the folders waiting to be listed want, within the walk's limit; counts them
// as started. Called with the mutex held.
int WalkJobsWanted(SpotlightWalkEngine::State& s) {
    if (s.stop.load() || s.finished) return 0;
    const int wanted = std::min(s.jobLimit - s.busy - s.waiting, int(s.folders.size()) - s.waiting);
    if (wanted <= 0) return 0;
    s.waiting += wanted;
    return wanted;
}

void WalkFolder(const std::shared_ptr<SpotlightWalkEngine::State>& state);

void StartWalkJobs(const std::shared_ptr<SpotlightWalkEngine::State>& state, int count) {
    for (int i = 0; i < count; ++i) state->jobs->Start([state] { WalkFolder(state); });
}

// One job of the walk: lists one folder, queues its subfolders and starts the jobs they want.
// Jobs on the program's pool rather than threads of the walk's own: each ends with its folder,
// so the other work of the pool takes its turn between them.
void WalkFolder(const std::shared_ptr<SpotlightWalkEngine::State>& state) {
    SpotlightWalkEngine::State& s = *state;
    QByteArray path;
    {
        const std::lock_guard<std::mutex> lock(s.mutex);
        --s.waiting;
        if (s.stop.load() || s.finished || s.folders.empty()) return;
        path = std::move(s.folders.front());
        s.folders.pop_front();
        ++s.busy;
    }
    const FolderItem folder = FolderItem::FromNativeBytes(path);
    SpotlightItems found;
    std::vector<std::pair<QByteArray, std::pair<uint64_t, uint64_t>>> subfolders;
    int error = 0;
    // The folder's own order: nothing here needs names sorted (find does not sort either).
    folder.ListEntries(
        FolderItem::ListDetail::Kinds,
        [&](FolderItem::ListEntry& entry, size_t) {
            if (s.stop.load(std::memory_order_relaxed)) return;
            const QByteArray& childPath = entry.item.NativePathBytes();
            const qsizetype slash = childPath.lastIndexOf('/');
            const std::string_view name(childPath.constData() + slash + 1, size_t(childPath.size() - slash - 1));
            if (name.empty() || name.front() == '.') return;  // hidden: neither entered nor reported
            const bool matches = WalkNameMatches(s, name);
            if (entry.info.directory && !entry.info.alias) {
                if (matches) found.push_back(SpotlightItem{entry.item});
                const std::optional<FolderItem::Stat> info = entry.item.Info();
                if (info && info->directory && info->device == s.device)
                    subfolders.emplace_back(childPath, std::make_pair(info->device, info->inode));
                return;
            }
            if (!matches) return;
            if (s.isPicture && !s.isPicture(QString::fromUtf8(name.data(), qsizetype(name.size())))) return;
            found.push_back(SpotlightItem{std::move(entry.item)});
        },
        &error, false);
    int more = 0;
    {
        const std::lock_guard<std::mutex> lock(s.mutex);
        --s.busy;
        if (!s.stop.load()) {
            for (auto& [child, id] : subfolders)
                if (s.seen.insert(id).second) s.folders.push_back(std::move(child));
            const int room = s.maxResults - s.found;
            if (int(found.size()) > room) found.resize(size_t(std::max(room, 0)));
            s.found += int(found.size());
            for (SpotlightItem& item : found) s.pending.push_back(std::move(item));
            if (s.found >= s.maxResults || (s.folders.empty() && s.busy == 0)) s.finished = true;
            if (!found.empty() || s.finished) WalkQueueDelivery(state);
        }
        more = WalkJobsWanted(s);
    }
    // Outside the lock: where no pool is left, a job runs in Start.
    StartWalkJobs(state, more);
}

}  // namespace

SpotlightWalkEngine::SpotlightWalkEngine() = default;

// Destroying a std::thread that is still joinable ends the program, so the workers are joined here
// at the latest.
SpotlightWalkEngine::~SpotlightWalkEngine() { Stop(); }

int SpotlightWalkEngine::ThreadCount() {
    const unsigned cores = std::thread::hardware_concurrency();
    // hardware_concurrency may answer 0 when the count is unknown, which becomes 1; 16 cores give
    // 4.
    return int(std::clamp(cores, 1u, 4u));
}

bool SpotlightWalkEngine::Start(const SpotlightRequest& request, Sink sink) {
    Stop();
    auto state = std::make_shared<State>();
    state->keyword = request.Keyword;
    bool ascii = !request.Keyword.isEmpty();
    for (const QChar c : request.Keyword)
        if (c.unicode() >= 0x80) ascii = false;
    if (ascii) state->keywordAsciiLower = request.Keyword.toLower().toLatin1();
    state->isPicture = request.IsPicture;
    state->maxResults = std::max(0, request.MaxResults);
    state->sink = std::move(sink);
    const FolderItem root = request.WalkRoot.IsNull() ? FolderItem(QDir::homePath()) : request.WalkRoot;
    const std::optional<FolderItem::Stat> info = root.Info();
    if (request.Keyword.isEmpty() || !info || !info->directory || state->maxResults == 0) {
        // Nothing to walk: the search ends at once, empty.
        state->finished = true;
        m_state = state;
        const std::lock_guard<std::mutex> lock(state->mutex);
        WalkQueueDelivery(state);
        return true;
    }
    state->device = info->device;
    state->seen.insert({info->device, info->inode});
    state->folders.push_back(root.NativePathBytes());
    state->jobs = &m_jobs;
    state->jobLimit = ThreadCount();
    m_state = state;
    int first = 0;
    {
        const std::lock_guard<std::mutex> lock(state->mutex);
        first = WalkJobsWanted(*state);
    }
    StartWalkJobs(state, first);
    return true;
}

void SpotlightWalkEngine::Stop() {
    if (!m_state) return;
    std::shared_ptr<State> state = std::move(m_state);
    state->alive = false;
    state->sink = {};
    {
        // Under the lock: a job that saw the walk going on starts no more once it is stopped.
        const std::lock_guard<std::mutex> lock(state->mutex);
        state->stop.store(true);
    }
    m_jobs.Cancel();
    m_jobs.Wait();
}
