/*
 * Turns ini-style text into nested hashes and one group of those into a plain value. Read passes
 * the path to ReadGroups, which does the file access and line parsing, then gives the [Desktop
 * Entry] group to FromGroup. Parsed groups hold raw text; escapes are undone in FromGroup, so
 * other users of ReadGroups get values as written.
 */
#include "platform/DesktopEntry.h"

#include <QFile>
#include <QFileInfo>
#include <QStringView>

#include <atomic>

namespace {

constexpr qint64 kDesktopEntryMaxBytes = 1 << 20;
std::atomic<uint64_t> g_desktopEntryReads{0};

}  // namespace

QString DesktopEntry::DisplayName() const {
    if (!nameJa.isEmpty()) return nameJa;
    if (!name.isEmpty()) return name;
    return QFileInfo(path).fileName();
}

DesktopEntry DesktopEntry::FromGroup(const QString& path, const QHash<QString, QString>& group) {
    DesktopEntry entry;
    entry.path = path;
    entry.readable = true;
    entry.type = group.value(QStringLiteral("Type"));
    entry.name = Unescape(group.value(QStringLiteral("Name")));
    entry.nameJa = Unescape(group.value(QStringLiteral("Name[ja]")));
    entry.icon = Unescape(group.value(QStringLiteral("Icon")));
    entry.exec = Unescape(group.value(QStringLiteral("Exec")));
    entry.tryExec = Unescape(group.value(QStringLiteral("TryExec")));
    entry.workingDir = Unescape(group.value(QStringLiteral("Path")));
    entry.mimeType = group.value(QStringLiteral("MimeType"));
    // A missing key yields an empty string and so false; "True" and "TRUE" count as well as
    // "true".
    entry.hidden = group.value(QStringLiteral("Hidden")).compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0;
    return entry;
}

DesktopEntry DesktopEntry::Read(const QString& path) {
    const Groups groups = ReadGroups(path);
    const auto it = groups.constFind(QStringLiteral("Desktop Entry"));
    // An unreadable file, one over the limit and one without this group all end here, with
    // `readable` still at its default of false.
    if (it == groups.constEnd()) {
        DesktopEntry missing;
        missing.path = path;
        return missing;
    }
    return FromGroup(path, *it);
}

DesktopEntry::Groups DesktopEntry::ReadGroups(const QString& path) {
    Groups groups;
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > kDesktopEntryMaxBytes) return groups;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return groups;
    g_desktopEntryReads.fetch_add(1, std::memory_order_relaxed);
    // The read is capped as well, since the file may have grown after the size check.
    const QString text = QString::fromUtf8(file.read(kDesktopEntryMaxBytes));
    QString group;
    for (QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            group = line.mid(1, line.size() - 2).toString();
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Drops lines without "=", lines with an empty key and keys that stand before the first
        // group header.
        if (eq <= 0 || group.isEmpty()) continue;
        // The group is created at its first key, so a header with no keys under it leaves no
        // group. A repeated header adds to the group already there.
        QHash<QString, QString>& entries = groups[group];
        const QString key = line.left(eq).trimmed().toString();
        // Only the first "=" splits: "Exec=env A=1 app" gives the key "Exec" and the value "env
        // A=1 app".
        if (!entries.contains(key)) entries.insert(key, line.mid(eq + 1).trimmed().toString());
    }
    return groups;
}

uint64_t DesktopEntry::ReadCount() { return g_desktopEntryReads.load(std::memory_order_relaxed); }

QString DesktopEntry::Unescape(const QString& value) {
    if (!value.contains(QLatin1Char('\\'))) return value;
    QString out;
    out.reserve(value.size());
    // One pass from left to right, so an escaped backslash cannot start a second escape: the three
    // characters \\s become \s, not a backslash and a blank. A lone backslash at the end is kept.
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c != QLatin1Char('\\') || i + 1 >= value.size()) {
            out += c;
            continue;
        }
        const QChar next = value.at(i + 1);
        switch (next.unicode()) {
        case 's': out += QLatin1Char(' '); break;
        case 'n': out += QLatin1Char('\n'); break;
        case 't': out += QLatin1Char('\t'); break;
        case 'r': out += QLatin1Char('\r'); break;
        case '\\': out += QLatin1Char('\\'); break;
        default:
            // Not a string escape: the backslash belongs to the value (Exec's own quoting).
            out += c;
            out += next;
            break;
        }
        ++i;
    }
    return out;
}
