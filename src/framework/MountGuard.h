#pragma once
// Where a mount ends. Deleting or moving away a folder tree stays on the mount it starts on, as
// `rm --one-file-system` does: another file system below it differs by device, and a bind mount
// of the same file system (same device) by its mount id or its mount-root mark (statx).
// Any thread; keeps nothing.
#include <QByteArray>

#include <cstdint>
#include <optional>

namespace MountGuard {
// What statx tells about the mount of one item (links not followed, automounts not triggered).
struct Place {
    uint64_t device = 0;
    uint64_t mountId = 0;
    bool hasMountId = false;  // the kernel told the mount id (Linux 5.8 and later)
    bool mountRoot = false;   // the item is the root of a mount
    bool directory = false;
    uint32_t mode = 0;  // type and permission bits, as st_mode
    uint32_t uid = 0;
};

// The place of `path` relative to dirFd (AT_FDCWD for an absolute path); nullopt with errno set
// when the item cannot be reached.
std::optional<Place> PlaceAt(int dirFd, const char* path);

// Whether an item inside a tree whose top has the place `top` lies on another mount.
bool Crosses(const Place& top, const Place& inner);

// The path of the first mount found in the tree at `folder`: the folder itself when it is the
// root of a mount, else an item below it on another mount. Empty when there is none (and for an
// item that is no folder and no mount root). Folders that cannot be read are passed over with
// their errno in *error (0 when every folder was read); what they hold cannot be deleted either.
QByteArray FindMount(const QByteArray& folder, int* error = nullptr);
}  // namespace MountGuard
