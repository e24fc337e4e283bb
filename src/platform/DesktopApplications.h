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
// left out. Reads the files at every call; texts over 1 MB are not read.
// Threads: any.
#include <QString>
#include <QStringList>

namespace DesktopApplications {

// Absolute paths of the .desktop files of the applications for the MIME type, in the order above.
QStringList ApplicationsForMimeType(const QString& mimeType);
// The same for a file: its MIME type from its content and name (name only when it cannot be read).
QStringList ApplicationsForFile(const QString& path);

}  // namespace DesktopApplications
