// FolderItem's listings: the name order and the fast listing of a folder's entries.
//
// A folder of 300,000 entries is listed in about a second, nearly all of it one stat per entry.
// What the listing adds on top is kept small: compact records over one buffer of names (arrays a
// thread keeps for its next listing), no collation keys at all for names of plain ASCII, else sort
// keys made once per entry (on several threads for a large folder, their sorted runs merged in
// parallel), the name sort of a large folder made on a helper thread while this one stats (the
// names are known before the stats), and paths packed into shared blocks.
#include "framework/FolderItem.h"

#include "framework/ParallelJobs.h"

#include <QCollator>
#include <QFile>
#include <QLocale>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <thread>

#include "framework/FolderItemListingAsciiOrder.h"
#include "framework/FolderItemStat.h"

namespace {

// The type readdir reported, as the type bits of a Stat; false when it did not tell.
bool kindOf(unsigned char type, FolderItem::Stat& s) {
    switch (type) {
    case DT_DIR: s.mode = S_IFDIR; break;
    case DT_REG: s.mode = S_IFREG; break;
    case DT_LNK: s.mode = S_IFLNK; break;
    case DT_FIFO: s.mode = S_IFIFO; break;
    case DT_SOCK: s.mode = S_IFSOCK; break;
    case DT_CHR: s.mode = S_IFCHR; break;
    case DT_BLK: s.mode = S_IFBLK; break;
    default: return false;
    }
    s.directory = type == DT_DIR;
    s.alias = type == DT_LNK;
    s.regular = type == DT_REG;
    return true;
}

// The one name order of every listing: without regard to case, digit runs by value, in a fixed
// locale so that the order is the same on every machine.
QCollator nameCollator() {
    QCollator collator(QLocale(QLocale::Japanese, QLocale::Japan));
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

// One entry of a listing pass: its name in the pass's buffer of names, the type readdir told and
// the index of its stat (kNoStat: none taken, kGone: gone before its stat).
struct Record {
    uint32_t offset;
    uint32_t length;
    int32_t stat;
    unsigned char type;
};
constexpr int32_t kNoStat = -1;
constexpr int32_t kGone = -2;

// A name's key, where it lies, and the name's position: what sorts and merges move about. A key
// itself is never moved: a QCollatorSortKey has no move constructor, so each move would be an
// atomic count up and down, which at 100,000 names costs as much as the comparisons.
struct NameOrderRef {
    const QCollatorSortKey* key;
    uint32_t position;
};

// The keys of the names first..last-1 and their order, made on the calling thread with a collator
// of its own (a QCollator is not shared between threads).
struct NameOrderRun {
    std::vector<QCollatorSortKey> keys;
    std::vector<NameOrderRef> sorted;
};

template <class NameOf, class Less>
void nameOrderRun(NameOrderRun& run, uint32_t first, uint32_t last, const NameOf& name, const Less& less) {
    const QCollator collator = nameCollator();
    // Reserved once: the references point into it.
    run.keys.reserve(last - first);
    run.sorted.reserve(last - first);
    for (uint32_t i = first; i < last; ++i) {
        const std::string_view bytes = name(i);
        run.keys.push_back(collator.sortKey(QFile::decodeName(QByteArray::fromRawData(bytes.data(), qsizetype(bytes.size())))));
        run.sorted.push_back({&run.keys.back(), i});
    }
    std::sort(run.sorted.begin(), run.sorted.end(), less);
}

// Below this many names one thread makes the keys: a thread and a collator of its own cost more
// than their share of the keys (measured: about 0.5 µs a key, 0.6 ms a thread with its collator).
constexpr size_t kNameOrderSplitMinimum = 8192;
// Each thread of a split order takes at least this many names.
constexpr size_t kNameOrderRunMinimum = 4096;
constexpr unsigned kNameOrderThreadsMax = 8;

// Part `part` of `parts` of the merge of the sorted a and b into out (sized for both): the part's
// slice of out and where it starts in a and in b, found by a binary search along the slice's
// first diagonal, so that the parts together write what one std::merge writes.
template <class Less>
void nameOrderMergePart(const std::vector<NameOrderRef>& a, const std::vector<NameOrderRef>& b,
                        std::vector<NameOrderRef>& out, size_t part, size_t parts, const Less& less) {
    const size_t total = a.size() + b.size();
    const auto split = [&](size_t diagonal) {
        size_t lo = diagonal > b.size() ? diagonal - b.size() : 0;
        size_t hi = std::min(diagonal, a.size());
        while (lo < hi) {
            const size_t mid = lo + (hi - lo) / 2;
            if (less(b[diagonal - mid - 1], a[mid])) hi = mid;
            else lo = mid + 1;
        }
        return lo;
    };
    const size_t begin = total * part / parts;
    const size_t end = total * (part + 1) / parts;
    const size_t ai = split(begin);
    const size_t aEnd = split(end);
    std::merge(a.begin() + ptrdiff_t(ai), a.begin() + ptrdiff_t(aEnd), b.begin() + ptrdiff_t(begin - ai),
               b.begin() + ptrdiff_t(end - aEnd), out.begin() + ptrdiff_t(begin), less);
}

// Positions 0..n-1 sorted as SortByName sorts, into `order`: by the collation key of the name `name(i)`, then
// by the bytes `tie(i)`. Keys are made once per name. A large listing makes its keys and sorts
// them in runs on several threads, then merges the runs; the comparison is the same total order
// (names of one listing differ in their ties), so the order is the one a single run gives.
// `split` false keeps it on the calling thread (a sort that runs beside other work).
template <class NameOf, class TieOf>
void nameOrderInto(std::vector<uint32_t>& order, size_t n, const NameOf& name, const TieOf& tie, bool split = true) {
    order.clear();
    if (n < 2) {
        order.resize(n, 0);
        return;
    }
    // Names of plain ASCII, the usual folder of camera files, need no collation key at all.
    if (FolderItemListingAsciiOrder::Order(n, name, tie, nameCollator, order)) return;
    const auto less = [&tie](const NameOrderRef& a, const NameOrderRef& b) {
        const int c = a.key->compare(*b.key);
        if (c != 0) return c < 0;
        return tie(a.position) < tie(b.position);
    };
    const unsigned hardware = std::max(1u, std::thread::hardware_concurrency());
    const size_t runs = !split || n < kNameOrderSplitMinimum
                            ? 1
                            : std::min<size_t>(std::min(hardware, kNameOrderThreadsMax), n / kNameOrderRunMinimum);
    order.reserve(n);
    if (runs <= 1) {
        NameOrderRun run;
        nameOrderRun(run, 0, uint32_t(n), name, less);
        for (const NameOrderRef& r : run.sorted) order.push_back(r.position);
        return;
    }

    std::vector<NameOrderRun> sortedRuns(runs);
    std::vector<std::function<void()>> jobs;
    for (size_t r = 0; r < runs; ++r) {
        const auto first = uint32_t(n * r / runs);
        const auto last = uint32_t(n * (r + 1) / runs);
        jobs.emplace_back([&sortedRuns, &name, &less, r, first, last] {
            nameOrderRun(sortedRuns[r], first, last, name, less);
        });
    }
    ParallelJobs::RunAll(jobs);

    // The runs merged in pairs, round by round, each merge cut into parts for all the threads to
    // share: the last merge alone, on one thread, would take longer than all the keys (each
    // comparison follows two keys' pointers to blocks spread over the threads' heaps).
    std::vector<std::vector<NameOrderRef>> merged(runs);
    for (size_t r = 0; r < runs; ++r) merged[r] = std::move(sortedRuns[r].sorted);
    while (merged.size() > 1) {
        const size_t pairs = merged.size() / 2;
        std::vector<std::vector<NameOrderRef>> next((merged.size() + 1) / 2);
        if (merged.size() % 2 == 1) next.back() = std::move(merged.back());
        const size_t parts = std::max<size_t>(1, runs / pairs);
        jobs.clear();
        for (size_t p = 0; p < pairs; ++p) {
            next[p].resize(merged[2 * p].size() + merged[2 * p + 1].size());
            for (size_t part = 0; part < parts; ++part) {
                jobs.emplace_back([&merged, &next, &less, p, part, parts] {
                    nameOrderMergePart(merged[2 * p], merged[2 * p + 1], next[p], part, parts, less);
                });
            }
        }
        ParallelJobs::RunAll(jobs);
        merged = std::move(next);
    }
    for (const NameOrderRef& r : merged.front()) order.push_back(r.position);
    // Each run's keys are let go of on a thread again: two blocks a key, freed here, would cost
    // the calling thread nearly as much as making them (blocks of other threads' arenas free slowly).
    jobs.clear();
    for (size_t r = 0; r < runs; ++r) {
        jobs.emplace_back([&sortedRuns, r] { std::vector<QCollatorSortKey>().swap(sortedRuns[r].keys); });
    }
    ParallelJobs::RunAll(jobs);
}

template <class NameOf, class TieOf>
std::vector<uint32_t> nameOrder(size_t n, const NameOf& name, const TieOf& tie, bool split = true) {
    std::vector<uint32_t> order;
    nameOrderInto(order, n, name, tie, split);
    return order;
}

// Listings this large sort their names on a pool thread while the calling thread stats; below it
// the hand-over costs more than it saves.
constexpr size_t kSortAsideMinimum = 2048;

// The working arrays of a sorted listing (names, records, order), kept by each thread between its
// listings. At 100,000 entries they are megabytes, which malloc maps fresh for every listing and
// gives back after it: touching fresh pages cost more than the rest of the listing (measured on
// a folder of 100,000 files: 110 ms against 43 ms with the arrays kept). Arrays that grew past
// kListingScratchKeptBytes are given back all the same. A listing made while the thread's arrays
// are in use (from inside another listing's sink) has arrays of its own.
struct ListingScratch {
    std::vector<Record> records;
    std::string names;
    std::vector<uint32_t> order;
    bool busy = false;
};
constexpr size_t kListingScratchKeptBytes = size_t(8) << 20;

class ListingScratchLease {
public:
    ListingScratchLease() {
        thread_local ListingScratch kept;
        if (!kept.busy) {
            kept.busy = true;
            m_scratch = &kept;
        } else {
            m_scratch = &m_own;
        }
    }
    ~ListingScratchLease() {
        if (m_scratch == &m_own) return;
        ListingScratch& s = *m_scratch;
        const size_t bytes = s.records.capacity() * sizeof(Record) + s.names.capacity() + s.order.capacity() * sizeof(uint32_t);
        if (bytes > kListingScratchKeptBytes) {
            std::vector<Record>().swap(s.records);
            std::string().swap(s.names);
            std::vector<uint32_t>().swap(s.order);
        } else {
            s.records.clear();
            s.names.clear();
            s.order.clear();
        }
        s.busy = false;
    }
    ListingScratchLease(const ListingScratchLease&) = delete;
    ListingScratchLease& operator=(const ListingScratchLease&) = delete;
    ListingScratch& operator*() { return *m_scratch; }

private:
    ListingScratch* m_scratch = nullptr;
    ListingScratch m_own;
};

// Paths of one listing packed into shared blocks: one allocation per block instead of one per
// path (a QByteArray of its own costs a header, malloc's word and rounding on top of its bytes,
// over 20 bytes a path). Each path is a QByteArray whose data lies inside the block and which
// holds a reference to the block, so the block goes with its last path. QByteArray allows data
// that does not start its block (it prepends that way): a path that must change is copied out
// while the block is shared, and only the last holder of a block may grow over bytes of paths
// already gone.
class PathBlocks {
public:
    PathBlocks() = default;
    PathBlocks(const PathBlocks&) = delete;
    PathBlocks& operator=(const PathBlocks&) = delete;
    ~PathBlocks() { release(); }

    // base (ending in "/") followed by the name.
    QByteArray Make(const QByteArray& base, const char* name, size_t length) {
        const qsizetype size = base.size() + qsizetype(length);
        if (m_free < size + 1) {
            release();
            const qsizetype capacity = std::max(kBlockBytes, size + 1);
            const auto [header, data] = QTypedArrayData<char>::allocate(capacity);
            if (!header) throw std::bad_alloc();
            m_header = header;
            m_next = data;
            m_free = capacity;
        }
        char* path = m_next;
        std::memcpy(path, base.constData(), size_t(base.size()));
        std::memcpy(path + base.size(), name, length);
        path[size] = '\0';
        m_next += size + 1;
        m_free -= size + 1;
        m_header->ref();
        return QByteArray(QByteArray::DataPointer(m_header, path, size));
    }

private:
    // About a page per block: a path kept alone keeps no more than that.
    static constexpr qsizetype kBlockBytes = 4000;

    void release() {
        if (m_header && !m_header->deref()) QTypedArrayData<char>::deallocate(m_header);
        m_header = nullptr;
        m_free = 0;
    }

    QTypedArrayData<char>* m_header = nullptr;
    char* m_next = nullptr;
    qsizetype m_free = 0;
};

}  // namespace

void FolderItem::PrepareNameOrder() { (void)FolderItemListingAsciiOrder::Usable(nameCollator); }

void FolderItem::SortByName(std::vector<FolderItem>& items) {
    if (items.size() < 2) return;
    // Keys from the names, ties broken by the whole paths' bytes.
    const auto nameOf = [&items](uint32_t i) {
        const QByteArray& path = items[i].m_path;
        const qsizetype start = path == "/" ? 0 : path.lastIndexOf('/') + 1;
        return std::string_view(path.constData() + start, size_t(path.size() - start));
    };
    const auto pathOf = [&items](uint32_t i) {
        return std::string_view(items[i].m_path.constData(), size_t(items[i].m_path.size()));
    };
    const std::vector<uint32_t> order = nameOrder(items.size(), nameOf, pathOf);
    std::vector<FolderItem> sorted;
    sorted.reserve(items.size());
    for (const uint32_t i : order) sorted.push_back(std::move(items[i]));
    items = std::move(sorted);
}

std::vector<FolderItem::ListEntry> FolderItem::ListEntries(ListDetail detail, int* error, bool sorted) const {
    std::vector<ListEntry> entries;
    listInto(
        detail,
        [&entries](ListEntry& entry, size_t count) {
            if (entries.empty() && count > 0) entries.reserve(count);
            entries.push_back(std::move(entry));
        },
        error, sorted, false);
    return entries;
}

void FolderItem::ListEntries(ListDetail detail, const EntrySink& take, int* error, bool sorted) const {
    listInto(detail, take, error, sorted, true);
}

namespace {

// One pass of a listing over the open folder: each entry that is not "." or ".." handed to
// hand(name, length, info, hasStat, count) (see listInto for what info and hasStat hold), sorted
// or in the folder's own order. What callers make of an entry (an item with its path, or only
// its name) is theirs: the pass makes nothing per entry beyond its record.
template <class Hand>
void FolderItemListPass(const QByteArray& folderPath, FolderItem::ListDetail detail, int* error, bool sorted,
                        const Hand& hand) {
    using ListDetail = FolderItem::ListDetail;
    using Stat = FolderItem::Stat;
    // The folder itself is not followed when it is a link, as Directory() does not follow it.
    const int dirFd = ::open(folderPath.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dirFd < 0) {
        if (error) *error = errno;
        return;
    }
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::fdopendir(dirFd), ::closedir);
    if (!dir) {
        if (error) *error = errno;
        ::close(dirFd);
        return;
    }

    if (!sorted) {
        // Each entry is handed as it is read: nothing is kept of it.
        Stat info;
        while (const dirent* d = ::readdir(dir.get())) {
            const char* name = d->d_name;
            if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
            info = Stat{};
            const bool hasStat =
                detail == ListDetail::Stats || (detail == ListDetail::Kinds && !kindOf(d->d_type, info));
            if (hasStat && !FolderItemStat::At(dirFd, name, info)) continue;
            hand(name, std::strlen(name), info, hasStat, size_t(0));
        }
        return;
    }

    // First the names: compact records over one buffer of NUL-ended names. The entries
    // themselves are made once, in their final order, and handed on at once: at 100,000 entries
    // growing and reordering full records costs more than the listing (fresh memory is slow to
    // touch).
    ListingScratchLease lease;
    std::vector<Record>& records = (*lease).records;
    std::string& names = (*lease).names;
    std::vector<Stat> stats;
    size_t gone = 0;
    // Takes the stat the detail asks for into the record; false when the entry is gone.
    const auto takeStat = [&](Record& r, const char* name) {
        Stat probe;
        if (detail == ListDetail::Names || (detail == ListDetail::Kinds && kindOf(r.type, probe))) return true;
        Stat& s = stats.emplace_back();
        if (!FolderItemStat::At(dirFd, name, s)) {
            stats.pop_back();
            return false;
        }
        r.stat = int32_t(stats.size() - 1);
        return true;
    };
    // A listing with stats reads every name first, so that a helper thread sorts them while this
    // one stats (for a large folder). Otherwise each entry is stat-ed as it is read, which is
    // quicker than a second pass over the names (the folder's blocks are still at hand).
    const bool statsAfterNames = detail == ListDetail::Stats;
    while (const dirent* d = ::readdir(dir.get())) {
        const char* name = d->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
        Record record{uint32_t(names.size()), uint32_t(std::strlen(name)), kNoStat, d->d_type};
        if (!statsAfterNames && !takeStat(record, name)) continue;
        names.append(name, record.length + 1);
        records.push_back(record);
    }
    const auto nameOf = [&records, &names](uint32_t i) {
        return std::string_view(names.data() + records[i].offset, records[i].length);
    };

    const auto statAll = [&] {
        if (!statsAfterNames) return;
        stats.reserve(records.size());
        for (Record& r : records) {
            if (takeStat(r, names.data() + r.offset)) continue;
            r.stat = kGone;
            ++gone;
        }
    };
    std::vector<uint32_t>& order = (*lease).order;
    if (statsAfterNames && records.size() >= kSortAsideMinimum) {
        // The stats here, while a pool thread sorts the names of a large folder (in one job: the
        // stats take longer than the sort, and more jobs would only contend with them). The sort
        // reads the names and the records' offsets and lengths, which stay as they are; the stats
        // write only the records' stat indexes.
        std::vector<uint32_t> sorted;
        std::vector<std::function<void()>> jobs;
        jobs.emplace_back(statAll);
        jobs.emplace_back([&sorted, &records, nameOf] { sorted = nameOrder(records.size(), nameOf, nameOf, false); });
        ParallelJobs::RunAll(jobs);
        order = std::move(sorted);
    } else {
        statAll();
        nameOrderInto(order, records.size(), nameOf, nameOf);
    }

    const size_t count = records.size() - gone;
    Stat info;
    for (const uint32_t i : order) {
        const Record& r = records[i];
        if (r.stat == kGone) continue;
        const bool hasStat = r.stat >= 0;
        info = hasStat ? stats[size_t(r.stat)] : Stat{};
        if (!hasStat && detail == ListDetail::Kinds) kindOf(r.type, info);
        hand(names.data() + r.offset, size_t(r.length), info, hasStat, count);
    }
}

}  // namespace

void FolderItem::listInto(ListDetail detail, const EntrySink& take, int* error, bool sorted, bool packed) const {
    if (error) *error = 0;
    if (IsNull()) {
        if (error) *error = EINVAL;
        return;
    }
    const QByteArray base = m_path == "/" ? QByteArray("/") : m_path + '/';
    PathBlocks blocks;
    ListEntry entry;
    FolderItemListPass(m_path, detail, error, sorted,
                       [&](const char* name, size_t length, const Stat& info, bool hasStat, size_t count) {
                           if (packed) {
                               entry.item.m_path = blocks.Make(base, name, length);
                           } else {
                               QByteArray path(base.size() + qsizetype(length), Qt::Uninitialized);
                               std::memcpy(path.data(), base.constData(), size_t(base.size()));
                               std::memcpy(path.data() + base.size(), name, length);
                               entry.item.m_path = std::move(path);
                           }
                           entry.info = info;
                           entry.hasStat = hasStat;
                           take(entry, count);
                       });
}

void FolderItem::ListNames(const NameSink& take, int* error) const {
    if (error) *error = 0;
    if (IsNull()) {
        if (error) *error = EINVAL;
        return;
    }
    // Kinds without a path per entry: at 100,000 entries the paths alone are megabytes of fresh
    // memory that a caller keeping only names would throw away at once.
    FolderItemListPass(m_path, ListDetail::Kinds, error, true,
                       [&take](const char* name, size_t length, const Stat& info, bool, size_t count) {
                           take(std::string_view(name, length), info.directory, info.alias, count);
                       });
}
