/*
 * Finds the mounted volumes, the volume an item lies on, and the trash folder that serves it. The
 * functions fetch the provider from one mutex-guarded slot and, except for Provider, keep a shared
 * pointer to it for the length of their call, so the slot is not locked during file system work.
 * VolumeOf chooses from a volume list, and TrashFor builds on its choice before checking or making
 * folders on disk. The real provider keeps its last mount reading under a mutex of its own.
 */
#include "framework/Volumes.h"

#include <QDir>
#include <QStandardPaths>
#include <QStorageInfo>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <mutex>

namespace {
// The added slash keeps /runner from counting as inside /run. The folder must not be "/" here,
// since the prefix would become "//"; the byte form below has a case for that.
bool isUnder(const QString& path, const QString& folder) {
    return path == folder || path.startsWith(folder + QLatin1Char('/'));
}

bool isUnder(const QByteArray& path, const QByteArray& folder) {
    return folder == "/" || path == folder || path.startsWith(folder + '/');
}

// The mounts of the real system. The list is read again whenever the mount table has changed since
// the last reading (volumes come and go): the kernel marks the open table with a priority event at
// every mount and unmount. Without the table to watch, it is read on every call. Any thread.
class SystemVolumes final : public VolumesProvider {
public:
    // The descriptor stays open for the life of the object, because the kernel tracks mount
    // changes per open file. If opening fails, m_table is -1 and no reading is reused.
    SystemVolumes() : m_table(::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC)) {}
    ~SystemVolumes() override {
        if (m_table >= 0) ::close(m_table);
    }
    SystemVolumes(const SystemVolumes&) = delete;
    SystemVolumes& operator=(const SystemVolumes&) = delete;

    // The lock covers both the check and the reading, so callers arriving together wait for one
    // reading and share its result. Callers get a copy, which a later reading does not alter.
    std::vector<VolumeInfo> Volumes() const override {
        std::lock_guard lock(m_mutex);
        // Asking clears the mark, so a change during the reading below is seen at the next call.
        if (!m_read || tableChanged()) {
            m_volumes = read();
            // Without a table to watch this stays false, and the next call reads again.
            m_read = m_table >= 0;
        }
        return m_volumes;
    }

    FolderItem Home() const override { return FolderItem(QDir::homePath()); }
    FolderItem Desktop() const override { return location(QStandardPaths::DesktopLocation); }
    FolderItem Pictures() const override { return location(QStandardPaths::PicturesLocation); }
    FolderItem Documents() const override { return location(QStandardPaths::DocumentsLocation); }
    FolderItem HomeTrash() const override {
        const FolderItem data = location(QStandardPaths::GenericDataLocation);
        return data.IsNull() ? Home().Child(QStringLiteral(".local")).Child(QStringLiteral("share")).Child(QStringLiteral("Trash"))
                             : data.Child(QStringLiteral("Trash"));
    }
    FolderItem Temporary() const override { return FolderItem(QDir::tempPath()); }

private:
    int m_table;
    mutable std::mutex m_mutex;
    mutable bool m_read = false;
    mutable std::vector<VolumeInfo> m_volumes;

    // The zero timeout makes this a check that does not wait. A failed poll or an error event
    // counts as a change, so doubt costs an extra reading and not a stale list. It is not reached
    // while m_table is -1, because m_read is false then.
    bool tableChanged() const {
        pollfd watch{m_table, POLLPRI, 0};
        const int ready = ::poll(&watch, 1, 0);
        return ready != 0 && (ready < 0 || (watch.revents & (POLLPRI | POLLERR | POLLNVAL)) != 0);
    }

    static std::vector<VolumeInfo> read() {
        std::vector<VolumeInfo> volumes;
        for (const QStorageInfo& storage : QStorageInfo::mountedVolumes()) {
            if (!storage.isValid()) continue;
            VolumeInfo v;
            v.root = FolderItem(storage.rootPath());
            if (v.root.IsNull()) continue;
            const QString mount = v.root.NativePath();
            v.name = storage.name().isEmpty() ? v.root.Name() : storage.name();
            // When the mount point cannot be examined, device stays 0 and VolumeOf has to find
            // this volume by path.
            if (const auto info = v.root.Info()) v.device = info->device;
            v.visible = Volumes::IsUserVolume(mount, storage.fileSystemType());
            v.readOnly = storage.isReadOnly();
            v.removable = Volumes::IsRemovableMount(mount);
            // A later mount on the same point hides the earlier one.
            std::erase_if(volumes, [&](const VolumeInfo& o) { return o.root == v.root; });
            volumes.push_back(std::move(v));
        }
        // VolumeOf depends on this order: the front entry is its last resort, and the first entry
        // of a device wins when no mount point of that device is a prefix of the path.
        std::sort(volumes.begin(), volumes.end(), [](const VolumeInfo& a, const VolumeInfo& b) {
            const bool aRoot = a.root.NativePathBytes() == "/";
            const bool bRoot = b.root.NativePathBytes() == "/";
            if (aRoot != bRoot) return aRoot;
            return a.root.NativePathBytes() < b.root.NativePathBytes();
        });
        return volumes;
    }

    static FolderItem location(QStandardPaths::StandardLocation which) {
        const QString path = QStandardPaths::writableLocation(which);
        return path.isEmpty() ? FolderItem() : FolderItem(path);
    }
};

struct ProviderSlot {
    std::mutex mutex;
    std::shared_ptr<const VolumesProvider> provider = std::make_shared<SystemVolumes>();
};

// A function-local static is built on first use, and only once even if several threads arrive
// together.
ProviderSlot& slot() {
    static ProviderSlot s;
    return s;
}

// The copied pointer keeps the provider alive for the caller even if SetProvider replaces it
// meanwhile.
std::shared_ptr<const VolumesProvider> current() {
    ProviderSlot& s = slot();
    std::lock_guard lock(s.mutex);
    return s.provider;
}

// Makes a trash folder with its files/ and info/, private to the user. False when it cannot be
// had, or when what is there is not a folder of this user (a link or someone else's folder is
// never taken as a trash); a trash on a shared volume must also be closed to others.
bool ensureTrash(const FolderItem& trash, bool create, bool mustBePrivate) {
    // The trash itself comes first, because mkdir makes one level at a time and the two inner
    // folders need it.
    const FolderItem folders[] = {trash, trash.Child(QStringLiteral("files")), trash.Child(QStringLiteral("info"))};
    for (const FolderItem& folder : folders) {
        const QByteArray& path = folder.NativePathBytes();
        struct stat st {};
        // lstat looks at a link itself and not at its target, so a link fails the S_ISDIR test
        // below.
        if (::lstat(path.constData(), &st) != 0) {
            if (!create || errno != ENOENT) return false;
            // EEXIST is accepted because another process may have made the folder since the first
            // lstat. The second lstat then reads what is really there, so it passes through the
            // same owner and type tests.
            if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST) return false;
            if (::lstat(path.constData(), &st) != 0) return false;
        }
        if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) return false;
        // Bits for group or others on the top folder are refused: mode 0755 leaves 0055 after the
        // mask. The inner folders are not tested, since a closed top folder already bars the way
        // to them.
        if (mustBePrivate && folder == trash && (st.st_mode & 0077) != 0) return false;
    }
    return true;
}
}  // namespace

const VolumesProvider& Volumes::Provider() {
    // The slot keeps the provider alive until a test swaps it, and a test swaps it only while
    // nothing else runs.
    ProviderSlot& s = slot();
    std::lock_guard lock(s.mutex);
    return *s.provider;
}

// The replacement for nullptr is a new SystemVolumes with an empty cache, made before the lock is
// taken.
std::shared_ptr<const VolumesProvider> Volumes::SetProvider(std::shared_ptr<const VolumesProvider> provider) {
    if (!provider) provider = std::make_shared<SystemVolumes>();
    ProviderSlot& s = slot();
    std::lock_guard lock(s.mutex);
    std::swap(s.provider, provider);
    return provider;
}

std::vector<VolumeInfo> Volumes::List() { return current()->Volumes(); }

VolumeInfo Volumes::VolumeOf(const FolderItem& item) { return VolumeOf(item, List()); }

// The order of preference is the longest mount point on the same device, then the first volume of
// that device, then the longest mount point by path, then the front entry. Device goes before path
// because a path can run through a link: with /home/u/link leading to /media/usb, the path of
// link/a.txt suggests "/", while its device finds the USB volume.
VolumeInfo Volumes::VolumeOf(const FolderItem& item, const std::vector<VolumeInfo>& volumes) {
    if (volumes.empty()) {
        VolumeInfo root;
        root.root = FolderItem(QStringLiteral("/"));
        root.name = QStringLiteral("/");
        return root;
    }
    // The device of the item, or of its nearest existing folder when it is not there (yet).
    std::optional<uint64_t> device;
    // A null item skips this loop, and its device stays unset.
    for (FolderItem probe = item; !probe.IsNull(); probe = probe.Parent()) {
        if (const auto info = probe.Info()) {
            device = info->device;
            break;
        }
    }
    const QByteArray& path = item.NativePathBytes();
    const VolumeInfo* byDevice = nullptr;
    const VolumeInfo* byDeviceAndPrefix = nullptr;
    const VolumeInfo* byPrefix = nullptr;
    // The longest mount point is the innermost one: for /media/usb/a, /media/usb beats "/". With
    // equal lengths the earlier entry stays.
    auto longer = [](const VolumeInfo* best, const VolumeInfo& v) {
        return !best || v.root.NativePathBytes().size() > best->root.NativePathBytes().size();
    };
    for (const VolumeInfo& v : volumes) {
        const bool prefix = !path.isEmpty() && isUnder(path, v.root.NativePathBytes());
        const bool sameDevice = device && v.device == *device;
        if (sameDevice && !byDevice) byDevice = &v;
        if (sameDevice && prefix && longer(byDeviceAndPrefix, v)) byDeviceAndPrefix = &v;
        if (prefix && longer(byPrefix, v)) byPrefix = &v;
    }
    if (byDeviceAndPrefix) return *byDeviceAndPrefix;
    if (byDevice) return *byDevice;
    if (byPrefix) return *byPrefix;
    return volumes.front();
}

FolderItem Volumes::TrashFor(const FolderItem& item, bool create) {
    if (item.IsNull()) return FolderItem();
    return TrashFor(item, create, List());
}

// The provider is fetched once, so Home and HomeTrash come from the same one even if it is swapped
// during the call. The list passed in has to be current, as both volumes are looked up in it.
FolderItem Volumes::TrashFor(const FolderItem& item, bool create, const std::vector<VolumeInfo>& volumes) {
    if (item.IsNull()) return FolderItem();
    const std::shared_ptr<const VolumesProvider> provider = current();
    const VolumeInfo volume = VolumeOf(item, volumes);
    const FolderItem home = provider->Home();
    if (!home.IsNull() && VolumeOf(home, volumes).root == volume.root) {
        const FolderItem trash = provider->HomeTrash();
        if (trash.IsNull()) return FolderItem();
        // ensureTrash makes a single level, so missing folders above the home trash must be made
        // first. A failure shows up there as a null result.
        if (create) QDir().mkpath(trash.Parent().NativePath());
        return ensureTrash(trash, create, false) ? trash : FolderItem();
    }
    // For user id 1000 on /media/usb this is /media/usb/.Trash-1000. The volume root must already
    // exist, and the folder is held to the private mode, unlike the home trash.
    const FolderItem trash = volume.root.Child(QStringLiteral(".Trash-%1").arg(::getuid()));
    return ensureTrash(trash, create, true) ? trash : FolderItem();
}

bool Volumes::IsInTrash(const FolderItem& item) { return IsInTrash(item, current()->HomeTrash()); }

bool Volumes::IsInTrash(const FolderItem& item, const FolderItem& homeTrash) {
    if (item.IsNull()) return false;
    const QByteArray& path = item.NativePathBytes();
    const auto keptIn = [&path](const QByteArray& trash) {
        return path.startsWith(trash + QByteArrayLiteral("/files/")) || path.startsWith(trash + QByteArrayLiteral("/info/"));
    };
    if (!homeTrash.IsNull() && keptIn(homeTrash.NativePathBytes())) return true;
    const QByteArray volumeTrash = QByteArrayLiteral("/.Trash-") + QByteArray::number(::getuid());
    // Each occurrence is tried, because the first may not be the one that keeps the item: in
    // /a/.Trash-1000/x/.Trash-1000/files/b only the second is followed by /files/. The slash in
    // the search text keeps user 10 from matching .Trash-1000.
    for (qsizetype at = path.indexOf(volumeTrash + '/'); at >= 0; at = path.indexOf(volumeTrash + '/', at + 1))
        if (keptIn(path.left(at + volumeTrash.size()))) return true;
    return path.contains(QByteArrayLiteral("/.Trash/"));
}

// The order of the tests matters. The root is shown whatever its type, even overlay. Removable
// mounts come before the type list and the system folders, otherwise /run/media/u/disk would be
// hidden by /run. An overlay under /mnt falls through to the list and is hidden.
bool Volumes::IsUserVolume(const QString& mountPoint, const QByteArray& fileSystemType) {
    static const char* const pseudo[] = {
        "proc",     "sysfs",  "devtmpfs",  "devpts",  "cgroup",    "cgroup2",  "securityfs", "debugfs",
        "tracefs",  "pstore", "bpf",       "configfs", "fusectl",  "mqueue",   "hugetlbfs",  "autofs",
        "binfmt_misc", "efivarfs", "rpc_pipefs", "nsfs", "ramfs", "selinuxfs", "fuse.gvfsd-fuse",
        "fuse.portal", "overlay", "squashfs", "nfsd",
    };
    if (mountPoint == QLatin1String("/")) return true;
    if (IsRemovableMount(mountPoint) && fileSystemType != "overlay") return true;
    for (const char* type : pseudo)
        if (fileSystemType == type) return false;
    if (fileSystemType == "tmpfs") return false;
    // These hide ordinary file systems too, such as one mounted at /boot/efi.
    static const char* const systemFolders[] = {"/proc", "/sys", "/dev", "/run", "/boot", "/snap", "/var/lib", "/tmp"};
    for (const char* folder : systemFolders)
        if (isUnder(mountPoint, QString::fromLatin1(folder))) return false;
    return true;
}

// Goes by the path alone, not the hardware. The closing slash leaves out /media and /mnt
// themselves, while /mnt/disk counts.
bool Volumes::IsRemovableMount(const QString& mountPoint) {
    return mountPoint.startsWith(QLatin1String("/media/")) || mountPoint.startsWith(QLatin1String("/run/media/")) ||
           mountPoint.startsWith(QLatin1String("/mnt/"));
}

FolderItem SpecialFolder::Home() { return current()->Home(); }
FolderItem SpecialFolder::Desktop() { return current()->Desktop(); }
FolderItem SpecialFolder::Pictures() { return current()->Pictures(); }
FolderItem SpecialFolder::Documents() { return current()->Documents(); }
FolderItem SpecialFolder::Trash() {
    const FolderItem trash = current()->HomeTrash();
    return trash.IsNull() ? trash : trash.Child(QStringLiteral("files"));
}
FolderItem SpecialFolder::Temporary() { return current()->Temporary(); }
