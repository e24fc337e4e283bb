#pragma once
// The mounted volumes and the user's special folders, behind one provider that tests replace.
// The real provider reads the mount table (QStorageInfo) and the XDG user folders
// (QStandardPaths / xdg-user-dirs). Any thread may ask; the provider is swapped by tests only.
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

#include "framework/FolderItem.h"

struct VolumeInfo {
    FolderItem root;        // the mount point ("/" for the boot volume)
    QString name;           // the name shown to the user (label, else the mount point's name)
    uint64_t device = 0;    // st_dev of the mount point
    bool visible = true;    // false for pseudo and system file systems (proc, sysfs, tmpfs...)
    bool readOnly = false;
    bool removable = false;
};

class VolumesProvider {
public:
    virtual ~VolumesProvider() = default;
    // The volumes, the root first, then the others by mount point.
    virtual std::vector<VolumeInfo> Volumes() const = 0;
    virtual FolderItem Home() const = 0;
    virtual FolderItem Desktop() const = 0;
    virtual FolderItem Pictures() const = 0;
    virtual FolderItem Documents() const = 0;
    // The freedesktop trash of the home volume: $XDG_DATA_HOME/Trash (with files/ and info/).
    virtual FolderItem HomeTrash() const = 0;
    virtual FolderItem Temporary() const = 0;
};

namespace Volumes {
// The provider in use; never null (the real one unless a test set another).
const VolumesProvider& Provider();
// Puts in a provider and answers the previous one; nullptr puts the real one back.
std::shared_ptr<const VolumesProvider> SetProvider(std::shared_ptr<const VolumesProvider> provider);

// Reads the mount table (through the provider) on every call.
std::vector<VolumeInfo> List();
// The volume holding the item (by device, else the longest mount point prefix); the root volume
// when nothing better matches.
VolumeInfo VolumeOf(const FolderItem& item);
// The trash folder for items on that volume: the home trash on the home volume, else
// "<mount>/.Trash-<uid>" (created with mode 0700 when asked to create). Null when none can be had.
FolderItem TrashFor(const FolderItem& item, bool create);

// Whether the item is kept by a trash: it lies inside the "files" or "info" folder of the home
// trash or of a volume's "<mount>/.Trash-<uid>" (those folders themselves are the trash, not
// kept by it), or inside a ".Trash" folder anywhere above it. By the path alone, reading no mount table; the form with the home trash (HomeTrash of the
// provider) spares a look-up per item to a caller testing many.
bool IsInTrash(const FolderItem& item);
bool IsInTrash(const FolderItem& item, const FolderItem& homeTrash);

// The same over volumes the caller read once with List(): an operation on many items reads the
// mount table once, not once per item (a thousand reads took seconds).
VolumeInfo VolumeOf(const FolderItem& item, const std::vector<VolumeInfo>& volumes);
FolderItem TrashFor(const FolderItem& item, bool create, const std::vector<VolumeInfo>& volumes);

// The rules the real provider applies to a mount: shown to the user unless it is a pseudo or
// system file system (proc, sysfs, tmpfs at /run...); removable when under /media, /run/media or
// /mnt.
bool IsUserVolume(const QString& mountPoint, const QByteArray& fileSystemType);
bool IsRemovableMount(const QString& mountPoint);
}  // namespace Volumes

namespace SpecialFolder {
FolderItem Home();
FolderItem Desktop();
FolderItem Pictures();
FolderItem Documents();
FolderItem Trash();       // the home trash's "files" folder
FolderItem Temporary();
}  // namespace SpecialFolder
