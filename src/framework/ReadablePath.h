#pragma once
// A path text under which Qt's path-taking classes (QFile, QImageReader, QFileInfo) reach an
// item's own bytes. Names on disk are bytes: a name that is not valid UTF-8 ("caf\xe9.jpg") does
// not survive the trip through text, and Qt would open another name or none. Such an item is
// opened here by its bytes and its text is that descriptor's path ("/proc/self/fd/N"), valid
// while the object lives; any other item keeps its own path, so readers that look at the name's
// extension still see it.
//
// Only for reading: the descriptor is read-only and is never a folder's. Threads: any; one object
// belongs to one thread.
#include <QString>

#include "framework/FolderItem.h"

class ReadablePath {
public:
    explicit ReadablePath(const FolderItem& item);
    ~ReadablePath();
    ReadablePath(const ReadablePath&) = delete;
    ReadablePath& operator=(const ReadablePath&) = delete;

    // The text to hand to Qt; empty for the null item or an item whose bytes could not be opened.
    const QString& Path() const { return m_path; }
    // Whether the item's own name needed a descriptor.
    bool ThroughDescriptor() const { return m_fd >= 0; }

    // Whether the path's bytes come back unchanged from their text form.
    static bool SurvivesText(const QByteArray& path);

private:
    QString m_path;
    int m_fd = -1;
};
