#pragma once
// The places where FolderItem's renames and tree removals reach the file system, replaceable by
// tests: a test puts in its own function to play a file system without RENAME_NOREPLACE
// (EINVAL), a move that crosses devices (EXDEV), a target that appears between the check and the
// rename, or an item of a moved tree that cannot be deleted after all.
// Any thread may call; the function runs outside the hook's lock.
#include <QByteArray>

#include <functional>

namespace FolderItemSeam {
// Renames `from` to `to` with the renameat2 flags; answers 0 or the errno.
using RenameFn = std::function<int(const QByteArray& from, const QByteArray& to, unsigned flags)>;

// Puts in a rename function and answers the previous one; an empty function puts the real
// renameat2 back.
RenameFn SetRename(RenameFn fn);
// The real renameat2 (0 or the errno), for test functions that pass a call through.
int RealRename(const QByteArray& from, const QByteArray& to, unsigned flags);
// The rename in use.
int Rename(const QByteArray& from, const QByteArray& to, unsigned flags);

// Deletes one item of a tree being removed: unlink, or rmdir for a folder; 0 or the errno.
using RemoveFn = std::function<int(const QByteArray& path, bool folder)>;
RemoveFn SetRemove(RemoveFn fn);
int RealRemove(const QByteArray& path, bool folder);
int Remove(const QByteArray& path, bool folder);
}  // namespace FolderItemSeam
