#include "platform/DesktopApplications.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMimeDatabase>
#include <QSet>
#include <algorithm>
#include <vector>

namespace {

constexpr qint64 kMaxTextBytes = 1 << 20;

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

// group -> key -> value; the first occurrence of a key in a group wins.
using IniGroups = QHash<QString, QHash<QString, QString>>;

IniGroups readIni(const QString& path) {
    IniGroups groups;
    // Regular files only: opening a pipe or device would block or read without end.
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > kMaxTextBytes) return groups;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return groups;
    const QString text = QString::fromUtf8(file.read(kMaxTextBytes));
    QString group;
    for (QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            group = line.mid(1, line.size() - 2).toString();
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0 || group.isEmpty()) continue;
        QHash<QString, QString>& entries = groups[group];
        const QString key = line.left(eq).trimmed().toString();
        if (!entries.contains(key)) entries.insert(key, line.mid(eq + 1).trimmed().toString());
    }
    return groups;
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
    QString path;
    QStringList mimeTypes;
    bool usable = false;
};

// Every .desktop file of the applications folders by desktop ID (the path below the folder with
// "/" as "-"); the first folder holding an ID wins, even when its file is hidden.
struct ApplicationIndex {
    QHash<QString, Application> byId;
    QStringList order;
};

ApplicationIndex scanApplications() {
    ApplicationIndex index;
    for (const QString& dir : applicationDirs()) {
        QStringList found;
        QDirIterator it(dir, {QStringLiteral("*.desktop")}, QDir::Files | QDir::Readable, QDirIterator::Subdirectories);
        while (it.hasNext()) found << it.next();
        std::sort(found.begin(), found.end());
        for (const QString& path : found) {
            const QString id = QDir(dir).relativeFilePath(path).replace(QLatin1Char('/'), QLatin1Char('-'));
            if (index.byId.contains(id)) continue;
            const QHash<QString, QString> entry = readIni(path).value(QStringLiteral("Desktop Entry"));
            Application app;
            app.path = QFileInfo(path).absoluteFilePath();
            app.mimeTypes = splitList(entry.value(QStringLiteral("MimeType")));
            app.usable = entry.value(QStringLiteral("Type")) == QStringLiteral("Application") &&
                         entry.value(QStringLiteral("Hidden")).compare(QStringLiteral("true"), Qt::CaseInsensitive) != 0;
            index.byId.insert(id, app);
            index.order << id;
        }
    }
    return index;
}

struct Associations {
    QHash<QString, QStringList> defaults, added, removed;
};

std::vector<Associations> readAssociations() {
    std::vector<Associations> all;
    for (const QString& path : mimeappsFiles()) {
        if (!QFileInfo::exists(path)) continue;
        const IniGroups groups = readIni(path);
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

}  // namespace

namespace DesktopApplications {

QStringList ApplicationsForMimeType(const QString& mimeType) {
    if (mimeType.isEmpty()) return {};
    const QMimeDatabase db;
    const QMimeType type = db.mimeTypeForName(mimeType);
    QStringList types{mimeType};
    if (type.isValid()) {
        for (const QString& ancestor : type.allAncestors())
            if (ancestor != QStringLiteral("application/octet-stream")) types << ancestor;
    }
    const ApplicationIndex apps = scanApplications();
    const std::vector<Associations> lists = readAssociations();

    QStringList chosen;
    QSet<QString> seen;
    auto take = [&](const QString& id) {
        const auto it = apps.byId.constFind(id);
        if (it == apps.byId.constEnd() || !it->usable || seen.contains(id)) return;
        seen.insert(id);
        chosen << it->path;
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

QStringList ApplicationsForFile(const QString& path) {
    const QMimeDatabase db;
    return ApplicationsForMimeType(db.mimeTypeForFile(path).name());
}

}  // namespace DesktopApplications
