#pragma once
// Path arithmetic on native path bytes, shared by FolderItem's changes, its tree removal and the
// mount guard, which walk folders by name and must not lose bytes to a QString round trip.
// Internal to the framework library. Threads: any.
#include <QByteArray>

namespace NativePathBytes {

// `name` inside `folder`; the root folder gives "/name", not "//name".
inline QByteArray Joined(const QByteArray& folder, const char* name) {
    return (folder == "/" ? QByteArray() : folder) + '/' + QByteArray(name);
}

// The folder holding `path`; "/" for an item at the root or a path without a slash.
inline QByteArray FolderOf(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    return slash <= 0 ? QByteArray("/") : path.left(slash);
}

}  // namespace NativePathBytes
