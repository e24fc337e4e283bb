#pragma once
// FolderItem's removal of whole trees (the source of a move across file systems, a partial copy
// of its own): never following a link and never entering another mount (see MountGuard).
// Internal to the framework; any thread.
#include <QByteArray>

namespace FolderItemRemoval {
// Removes the tree at `path` through FolderItemSeam::Remove: 0 (also when nothing is there) or
// the first errno, EBUSY for an item on another mount (left with the folders above it). `own`
// marks a tree this program built, whose read-only folders may be opened up to empty them.
int RemoveTree(const QByteArray& path, bool own);

// 0 when this process may delete the whole tree at `path`: its folder lets the entry go, every
// folder in it can be read and emptied (permissions, sticky bits), no file or folder is immutable
// or append-only, and no mount lies in it (EBUSY). Else the errno the deletion would meet.
int CheckRemovable(const QByteArray& path);
}  // namespace FolderItemRemoval
