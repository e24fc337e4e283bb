#pragma once
// Opens an item's bytes for reading without waiting on what its name turns out to be: opened with
// O_NONBLOCK, so that a named pipe called "x.jpg" never holds the caller (often the main thread)
// until some writer comes, then checked by its descriptor's fstat and made blocking again for the
// reads that follow. Threads: any.
#include <QByteArray>

#include <sys/stat.h>

namespace ReadOnlyOpen {

enum class Kinds {
    Regular,             // a regular file only
    NotFolderNorStream,  // anything but a folder, a named pipe or a socket
};

// The descriptor (close-on-exec, no controlling terminal), or -errno; an item of another kind is
// -EINVAL. `follow`: a symbolic link is followed to its target, else refused (-ELOOP). `st`, when
// given, takes the descriptor's status.
int Open(const QByteArray& path, Kinds kinds, bool follow, struct stat* st = nullptr);

}  // namespace ReadOnlyOpen
