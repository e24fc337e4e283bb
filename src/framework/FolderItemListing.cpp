// FolderItem's listings: the name order and the fast listing of a folder's entries.
//
// A folder of 300,000 entries is listed in about a second, nearly all of it one stat per entry.
// What the listing adds on top is kept small: compact records over one buffer of names, sort keys
// made once per entry, the name sort of a large folder made on a helper thread while this one
// stats (the names are known before the stats), and paths packed into shared blocks.
#include "framework/FolderItem.h"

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
#include <exception>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>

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

// Positions 0..n-1 sorted as SortByName sorts: by the collation key of the name `name(i)`, then
// by the bytes `tie(i)`. Keys are made once per name and the sort compares keys only, each kept
// beside its position, so that a comparison follows no index into another array.
template <class NameOf, class TieOf>
std::vector<uint32_t> nameOrder(size_t n, const NameOf& name, const TieOf& tie) {
    if (n < 2) return std::vector<uint32_t>(n, 0);
    const QCollator collator = nameCollator();
    struct Keyed {
        QCollatorSortKey key;
        uint32_t position;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(n);
    for (uint32_t i = 0; i < n; ++i) {
        const std::string_view bytes = name(i);
        keyed.push_back({collator.sortKey(QFile::decodeName(QByteArray::fromRawData(bytes.data(), qsizetype(bytes.size())))), i});
    }
    std::sort(keyed.begin(), keyed.end(), [&tie](const Keyed& a, const Keyed& b) {
        const int c = a.key.compare(b.key);
        if (c != 0) return c < 0;
        return tie(a.position) < tie(b.position);
    });
    std::vector<uint32_t> order;
    order.reserve(n);
    for (const Keyed& k : keyed) order.push_back(k.position);
    return order;
}

// Listings this large sort their names on a helper thread while the calling thread stats; below
// it a thread costs more than it saves.
constexpr size_t kSortAsideMinimum = 2048;

// A helper thread that sorts a listing's names; joined when it goes, so that the names it reads
// outlive it on every path, an exception included.
class SortAside {
public:
    SortAside() = default;
    SortAside(const SortAside&) = delete;
    SortAside& operator=(const SortAside&) = delete;
    ~SortAside() { Join(); }

    // Starts the sort; false when no thread could be had (the caller then sorts itself).
    template <class Sort>
    bool Start(Sort sort) {
        try {
            m_thread = std::thread([this, sort] {
                try {
                    m_order = sort();
                } catch (...) {
                    m_failure = std::current_exception();
                }
            });
            return true;
        } catch (const std::system_error&) {
            return false;
        }
    }
    void Join() {
        if (m_thread.joinable()) m_thread.join();
    }
    // The order, once joined; raises what the sort raised.
    std::vector<uint32_t> Take() {
        Join();
        if (m_failure) std::rethrow_exception(m_failure);
        return std::move(m_order);
    }

private:
    std::thread m_thread;
    std::vector<uint32_t> m_order;
    std::exception_ptr m_failure;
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

void FolderItem::listInto(ListDetail detail, const EntrySink& take, int* error, bool sorted, bool packed) const {
    if (error) *error = 0;
    if (IsNull()) {
        if (error) *error = EINVAL;
        return;
    }
    // The folder itself is not followed when it is a link, as Directory() does not follow it.
    const int dirFd = ::open(m_path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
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
    const QByteArray base = m_path == "/" ? QByteArray("/") : m_path + '/';
    PathBlocks blocks;
    const auto pathOf = [&](const char* name, size_t length) {
        if (packed) return blocks.Make(base, name, length);
        QByteArray path(base.size() + qsizetype(length), Qt::Uninitialized);
        std::memcpy(path.data(), base.constData(), size_t(base.size()));
        std::memcpy(path.data() + base.size(), name, length);
        return path;
    };
    ListEntry entry;

    if (!sorted) {
        // Each entry is handed as it is read: nothing is kept of it.
        while (const dirent* d = ::readdir(dir.get())) {
            const char* name = d->d_name;
            if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
            entry.info = Stat{};
            entry.hasStat = detail == ListDetail::Stats || (detail == ListDetail::Kinds && !kindOf(d->d_type, entry.info));
            if (entry.hasStat && !FolderItemStat::At(dirFd, name, entry.info)) continue;
            entry.item.m_path = pathOf(name, std::strlen(name));
            take(entry, 0);
        }
        return;
    }

    // First the names: compact records over one buffer of NUL-ended names. The entries
    // themselves are made once, in their final order, and handed on at once: at 100,000 entries
    // growing and reordering full records costs more than the listing (fresh memory is slow to
    // touch).
    std::vector<Record> records;
    std::string names;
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

    // The stats, while a helper thread sorts the names of a large folder. The helper reads the
    // names and the records' offsets and lengths, which stay as they are; this thread writes
    // only the records' stat indexes.
    SortAside aside;
    const bool sortAside = statsAfterNames && records.size() >= kSortAsideMinimum &&
                           aside.Start([&records, nameOf] { return nameOrder(records.size(), nameOf, nameOf); });
    if (statsAfterNames) {
        stats.reserve(records.size());
        for (Record& r : records) {
            if (takeStat(r, names.data() + r.offset)) continue;
            r.stat = kGone;
            ++gone;
        }
    }
    const std::vector<uint32_t> order = sortAside ? aside.Take() : nameOrder(records.size(), nameOf, nameOf);

    const size_t count = records.size() - gone;
    for (const uint32_t i : order) {
        const Record& r = records[i];
        if (r.stat == kGone) continue;
        entry.item.m_path = pathOf(names.data() + r.offset, r.length);
        entry.hasStat = r.stat >= 0;
        entry.info = entry.hasStat ? stats[size_t(r.stat)] : Stat{};
        if (!entry.hasStat && detail == ListDetail::Kinds) kindOf(r.type, entry.info);
        take(entry, count);
    }
}
