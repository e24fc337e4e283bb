#pragma once
// What the program reads of an application's .desktop file: the [Desktop Entry] group's keys
// that name, show and start it. String values are unescaped (\s \n \t \r \\) as freedesktop.org's .desktop
// format asks; Exec keeps its own quoting for DesktopLaunch to split.
// A plain value; any thread.
#include <QHash>
#include <QString>

#include <cstdint>

struct DesktopEntry {
    QString path;         // the .desktop file, absolute
    bool readable = false;
    QString type;         // "Application" for an application
    QString name;         // Name
    QString nameJa;       // Name[ja]
    QString icon;         // Icon: a theme name or an absolute file
    QString exec;         // Exec, string escapes undone, quoting kept
    QString tryExec;      // TryExec
    QString workingDir;   // Path
    QString mimeType;     // MimeType, as written
    bool hidden = false;  // Hidden=true

    // Name[ja], else Name, else the file's name.
    QString DisplayName() const;

    // The entry from the key/value pairs of a [Desktop Entry] group (first occurrence of a key).
    static DesktopEntry FromGroup(const QString& path, const QHash<QString, QString>& group);
    // Reads the file (regular files up to 1 MB only); `readable` false when it cannot be read.
    static DesktopEntry Read(const QString& path);
    // group -> key -> value of an ini-style file (.desktop, mimeapps.list); the first occurrence
    // of a key in a group wins. Regular files up to 1 MB only: a pipe or device would block.
    using Groups = QHash<QString, QHash<QString, QString>>;
    static Groups ReadGroups(const QString& path);
    // How many files ReadGroups has read since the program started (the cache's tests watch it).
    static uint64_t ReadCount();

    // The general escapes of a string value undone; an unknown escape keeps its backslash.
    static QString Unescape(const QString& value);
};
