#pragma once
// The applications that open a type of file, from the freedesktop associations: the
// mimeapps.list files ($XDG_CONFIG_HOME, each of $XDG_CONFIG_DIRS, $XDG_DATA_HOME/applications,
// each of $XDG_DATA_DIRS/applications, each with its "<desktop>-mimeapps.list" first) and the
// .desktop files of the applications folders ($XDG_DATA_HOME/applications, then each of
// $XDG_DATA_DIRS/applications; the first file of a desktop ID wins). Unset variables take the
// standard defaults; relative paths in them are ignored.
//
// Order of the answer, for the type and then each of its ancestors (application/octet-stream
// only when it is the type itself): the [Default Applications], the [Added Associations], then
// every application whose MimeType= lists the type or one of its aliases, without those that a
// [Removed Associations] of an equal or higher file removes; each application once. Entries
// with Hidden=true, of another Type than Application, or whose desktop ID no folder holds, are
// left out. Texts over 1 MB are not read.
//
// The folders and lists are read once and kept, with the answer for each MIME type, until one of
// them changes: every call stats the applications folders (and their subfolders) and the
// mimeapps.list files once and compares modification time (nanoseconds), size and inode with
// what it saw when it read them. A .desktop file rewritten in place, without a rename, leaves its
// folder's time alone and is seen only after the next change of a folder or list. A folder or
// list changed less than a second before it was read is not trusted (its time may not move for a
// change within the same tick of the file system's clock): until it is older, every call reads
// everything again.
// Threads: any; the kept index is guarded by a mutex.
#include <QString>
#include <QStringList>

#include <cstdint>

#include "platform/DesktopEntry.h"

namespace DesktopApplications {

// Absolute paths of the .desktop files of the applications for the MIME type, in the order above.
QStringList ApplicationsForMimeType(const QString& mimeType);
// The same for a file: its MIME type from its content and name (name only when it cannot be read).
QStringList ApplicationsForFile(const QString& path);
// The entry of a .desktop file: the kept one when the file belongs to the applications folders,
// else read now (`readable` false when it cannot be).
DesktopEntry Entry(const QString& path);
// How many times ApplicationsForMimeType (or ForFile) has been asked since the program started.
uint64_t LookupCount();

}  // namespace DesktopApplications
