#include "platform/DesktopApplications.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMimeDatabase>
#include <QSet>
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include <sys/stat.h>
#include <time.h>

#include "platform/DesktopEntry.h"
#include "platform/MimeTypes.h"

namespace {

// Absolute paths only: a relative entry would resolve against the current folder.
QStringList envPaths(const char* name, const QString& fallback) {
    QStringList paths;
    for (const QString& p : qEnvironmentVariable(name).split(QLatin1Char(':'), Qt::SkipEmptyParts))
        if (QDir::isAbsolutePath(p)) paths << QDir::cleanPath(p);
    if (paths.isEmpty())
        for (const QString& p : fallback.split(QLatin1Char(':'), Qt::SkipEmptyParts)) paths << QDir::cleanPath(p);
    return paths;
}

QString home() { return QDir::homePath(); }

QStringList dataDirs() {
    QStringList dirs = envPaths("XDG_DATA_HOME", home() + QStringLiteral("/.local/share"));
    dirs = dirs.mid(0, 1);
    dirs << envPaths("XDG_DATA_DIRS", QStringLiteral("/usr/local/share:/usr/share"));
    return dirs;
}

QStringList applicationDirs() {
    QStringList dirs;
    for (const QString& d : dataDirs()) dirs << d + QStringLiteral("/applications");
    dirs.removeDuplicates();
    return dirs;
}

QStringList mimeappsFiles() {
    QStringList dirs = envPaths("XDG_CONFIG_HOME", home() + QStringLiteral("/.config")).mid(0, 1);
    dirs << envPaths("XDG_CONFIG_DIRS", QStringLiteral("/etc/xdg"));
    dirs << applicationDirs();
    QStringList desktops;
    for (const QString& d : qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(QLatin1Char(':'), Qt::SkipEmptyParts))
        if (!d.contains(QLatin1Char('/'))) desktops << d.toLower();
    QStringList files;
    for (const QString& dir : dirs) {
        for (const QString& desktop : desktops) files << dir + QLatin1Char('/') + desktop + QStringLiteral("-mimeapps.list");
        files << dir + QStringLiteral("/mimeapps.list");
    }
    files.removeDuplicates();
    return files;
}

QStringList splitList(const QString& value) {
    QStringList items;
    for (const QString& item : value.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString t = item.trimmed();
        if (!t.isEmpty()) items << t;
    }
    return items;
}

struct Application {
    DesktopEntry entry;
    QStringList mimeTypes;
    bool usable = false;
};

// Every .desktop file of the applications folders by desktop ID (the path below the folder with
// "/" as "-"); the first folder holding an ID wins, even when its file is hidden. `folders` are
// the applications folders' subfolders met on the way: adding or removing an entry in any of
// them changes that folder's modification time.
struct ApplicationIndex {
    QHash<QString, Application> byId;
    QHash<QString, QString> idByPath;
    QStringList order;
    QStringList folders;
};

ApplicationIndex scanApplications(const QStringList& dirs) {
    ApplicationIndex index;
    for (const QString& dir : dirs) {
        QStringList found;
        QDirIterator it(dir, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Readable,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (it.fileInfo().isDir())
                index.folders << path;
            else if (path.endsWith(QLatin1String(".desktop")))
                found << path;
        }
        std::sort(found.begin(), found.end());
        for (const QString& path : found) {
            const QString id = QDir(dir).relativeFilePath(path).replace(QLatin1Char('/'), QLatin1Char('-'));
            if (index.byId.contains(id)) continue;
            Application app;
            app.entry = DesktopEntry::Read(QFileInfo(path).absoluteFilePath());
            app.mimeTypes = splitList(app.entry.mimeType);
            app.usable = app.entry.type == QStringLiteral("Application") && !app.entry.hidden;
            index.idByPath.insert(app.entry.path, id);
            index.byId.insert(id, std::move(app));
            index.order << id;
        }
    }
    return index;
}

struct Associations {
    QHash<QString, QStringList> defaults, added, removed;
};

std::vector<Associations> readAssociations(const QStringList& files) {
    std::vector<Associations> all;
    for (const QString& path : files) {
        if (!QFileInfo::exists(path)) continue;
        const DesktopEntry::Groups groups = DesktopEntry::ReadGroups(path);
        Associations a;
        auto fill = [&](const char* group, QHash<QString, QStringList>& into) {
            const QHash<QString, QString> entries = groups.value(QLatin1String(group));
            for (auto it = entries.begin(); it != entries.end(); ++it) into.insert(it.key(), splitList(it.value()));
        };
        fill("Default Applications", a.defaults);
        fill("Added Associations", a.added);
        fill("Removed Associations", a.removed);
        all.push_back(std::move(a));
    }
    return all;
}

QStringList typeNames(const QMimeType& type, const QString& name) {
    QStringList names{name};
    if (type.isValid()) names << type.name() << type.aliases();
    names.removeDuplicates();
    return names;
}

QStringList resolveApplications(const QString& mimeType, const ApplicationIndex& apps,
                                const std::vector<Associations>& lists) {
    const QMimeDatabase db;
    const QMimeType type = db.mimeTypeForName(mimeType);
    QStringList types{mimeType};
    if (type.isValid()) {
        for (const QString& ancestor : type.allAncestors())
            if (ancestor != QStringLiteral("application/octet-stream")) types << ancestor;
    }
    QStringList chosen;
    QSet<QString> seen;
    auto take = [&](const QString& id) {
        const auto it = apps.byId.constFind(id);
        if (it == apps.byId.constEnd() || !it->usable || seen.contains(id)) return;
        seen.insert(id);
        chosen << it->entry.path;
    };
    for (const QString& t : types) {
        const QStringList names = typeNames(db.mimeTypeForName(t), t);
        for (const Associations& list : lists)
            for (const QString& n : names)
                for (const QString& id : list.defaults.value(n)) take(id);
        QSet<QString> removed;
        for (const Associations& list : lists) {
            for (const QString& n : names)
                for (const QString& id : list.added.value(n))
                    if (!removed.contains(id)) take(id);
            for (const QString& n : names)
                for (const QString& id : list.removed.value(n)) removed.insert(id);
        }
        for (const QString& id : apps.order) {
            if (removed.contains(id)) continue;
            const QStringList& claimed = apps.byId.value(id).mimeTypes;
            if (std::any_of(names.begin(), names.end(), [&](const QString& n) { return claimed.contains(n); })) take(id);
        }
    }
    return chosen;
}

// What a watched path looked like: a folder or a list that appears, goes, is replaced or is
// written changes one of these.
struct WatchStamp {
    QString path;
    bool exists = false;
    int64_t modifiedNs = 0;
    int64_t size = 0;
    uint64_t inode = 0;

    friend bool operator==(const WatchStamp&, const WatchStamp&) = default;
};

WatchStamp stampOf(const QString& path) {
    WatchStamp stamp;
    stamp.path = path;
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return stamp;
    stamp.exists = true;
    stamp.modifiedNs = int64_t(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
    stamp.size = int64_t(st.st_size);
    stamp.inode = uint64_t(st.st_ino);
    return stamp;
}

// The folders and lists of one environment, the index read from them and the answers given so
// far, valid while every stamp still matches.
struct AssociationCache {
    bool filled = false;
    // False while a stamp is too recent to trust: see kRacyWindowNs.
    bool settled = false;
    QStringList appDirs;
    QStringList listFiles;
    std::vector<WatchStamp> stamps;
    ApplicationIndex index;
    std::vector<Associations> lists;
    QHash<QString, QStringList> byType;
};

// File systems keep times at a coarse tick (a few milliseconds, a second on some): a folder read
// within the same tick as a change may change again without its time moving. A stamp this close
// to the moment of reading makes the next call read everything again.
constexpr int64_t kRacyWindowNs = 1'000'000'000;

int64_t realtimeNs() {
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// A bound for a program that meets many types; the index itself is kept.
constexpr qsizetype kMaxCachedTypes = 4096;

std::mutex g_associationMutex;
AssociationCache g_associations;
std::atomic<uint64_t> g_associationLookups{0};

// One stat per watched folder and list; the files themselves are read again only after a change.
// The stamps are taken before the reading, so a change made during it shows at the next call.
// Caller holds g_associationMutex.
const AssociationCache& currentAssociations() {
    AssociationCache& cache = g_associations;
    const QStringList dirs = applicationDirs();
    const QStringList files = mimeappsFiles();
    if (cache.filled && cache.settled && cache.appDirs == dirs && cache.listFiles == files) {
        bool same = true;
        for (const WatchStamp& stamp : cache.stamps)
            if (!(stampOf(stamp.path) == stamp)) {
                same = false;
                break;
            }
        if (same) return cache;
    }
    AssociationCache fresh;
    const int64_t readAt = realtimeNs();
    fresh.appDirs = dirs;
    fresh.listFiles = files;
    for (const QString& d : dirs) fresh.stamps.push_back(stampOf(d));
    for (const QString& f : files) fresh.stamps.push_back(stampOf(f));
    fresh.index = scanApplications(dirs);
    for (const QString& folder : fresh.index.folders) fresh.stamps.push_back(stampOf(folder));
    fresh.lists = readAssociations(files);
    fresh.filled = true;
    fresh.settled = std::none_of(fresh.stamps.begin(), fresh.stamps.end(), [&](const WatchStamp& stamp) {
        return stamp.exists && stamp.modifiedNs >= readAt - kRacyWindowNs;
    });
    cache = std::move(fresh);
    return cache;
}

}  // namespace

namespace DesktopApplications {

QStringList ApplicationsForMimeType(const QString& mimeType) {
    if (mimeType.isEmpty()) return {};
    g_associationLookups.fetch_add(1, std::memory_order_relaxed);
    const std::lock_guard<std::mutex> lock(g_associationMutex);
    const AssociationCache& cache = currentAssociations();
    const auto hit = cache.byType.constFind(mimeType);
    if (hit != cache.byType.constEnd()) return *hit;
    const QStringList chosen = resolveApplications(mimeType, cache.index, cache.lists);
    if (g_associations.byType.size() >= kMaxCachedTypes) g_associations.byType.clear();
    g_associations.byType.insert(mimeType, chosen);
    return chosen;
}

QStringList ApplicationsForFile(const QString& path) {
    return ApplicationsForMimeType(MimeTypes::ForFile(path).name);
}

DesktopEntry Entry(const QString& path) {
    {
        const std::lock_guard<std::mutex> lock(g_associationMutex);
        const AssociationCache& cache = currentAssociations();
        const auto id = cache.index.idByPath.constFind(path);
        if (id != cache.index.idByPath.constEnd()) return cache.index.byId.value(*id).entry;
    }
    return DesktopEntry::Read(path);
}

uint64_t LookupCount() { return g_associationLookups.load(std::memory_order_relaxed); }

}  // namespace DesktopApplications
