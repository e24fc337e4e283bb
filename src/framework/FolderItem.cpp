/*
 * Answers questions about one file system path and makes small changes to it through direct Linux
 * calls. Paths are cleaned once on construction and then used as raw bytes, so derived items such
 * as parents and children skip the cleaning. Most queries go through one fresh stat that does not
 * follow links, while type, creator and extension hiding are stored in extended attributes.
 * Changes and attribute reads leave their result in the object's last error, so read that before
 * the next such call. Process-wide atomic counters let remembered type codes be recognised as
 * stale.
 */
#include "framework/FolderItem.h"

#include <QFile>
#include <QLocale>

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "framework/FolderItemStat.h"
#include "framework/Volumes.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {
int64_t toNs(const statx_timestamp& t) { return int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec; }
int64_t toNs(const timespec& t) { return int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec; }

// Linux accepts attributes in the "user." namespace on regular files and folders only, so setting
// one of these on a symbolic link fails.
const char kTypeAttribute[] = "user.tavra.type";
const char kCreatorAttribute[] = "user.tavra.creator";
const char kHideExtensionAttribute[] = "user.tavra.hideext";

// The permission bits the process's umask lets through, read without changing the umask (which
// is process-wide and would race with other threads).
mode_t allowedByUmask() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (!line.startsWith("Umask:")) continue;
            bool ok = false;
            // The value is octal text: "0022" parses to 022, and inverting it within 0777 gives
            // 0755.
            const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
            if (ok) return mode_t(~mask) & 0777;
        }
    }
    // Used when the line cannot be read or parsed; it grants write permission to the owner alone.
    return 0755;
}

QDateTime dateOfNs(int64_t ns) {
    // Floor division keeps times before 1970 on the right millisecond.
    int64_t ms = ns / 1'000'000;
    // Integer division rounds toward zero: -1 ns gives 0 with remainder -1, so the step down
    // yields -1 ms.
    if (ns % 1'000'000 < 0) --ms;
    return QDateTime::fromMSecsSinceEpoch(ms);
}
}  // namespace

// Fills the stat from statx, or from fstatat where the kernel lacks statx. On failure it returns
// false with s untouched and errno still set, which SetLocked relies on for its error code.
bool FolderItemStat::At(int dirFd, const char* path, FolderItem::Stat& s) {
    struct statx sx {};
    if (::statx(dirFd, path, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, STATX_BASIC_STATS | STATX_BTIME, &sx) == 0) {
        s.mode = sx.stx_mode;
        s.length = int64_t(sx.stx_size);
        s.modifiedNs = toNs(sx.stx_mtime);
        // The returned mask tells whether the file system really supplied a birth time; without
        // that bit the field holds nothing usable.
        s.createdNs = (sx.stx_mask & STATX_BTIME) ? toNs(sx.stx_btime) : toNs(sx.stx_ctime);
        s.changedNs = toNs(sx.stx_ctime);
        // Packs major and minor into one number: device 8:1 becomes 0x800000001. The fallback
        // below stores the raw st_dev instead, so the two forms do not compare equal.
        s.device = (uint64_t(sx.stx_dev_major) << 32) | sx.stx_dev_minor;
        s.inode = sx.stx_ino;
    } else {
        // Only a missing system call leads to the fallback; errors such as ENOENT are final
        // answers about the path.
        if (errno != ENOSYS) return false;
        struct stat st {};
        if (::fstatat(dirFd, path, &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
        s.mode = st.st_mode;
        s.length = int64_t(st.st_size);
        s.modifiedNs = toNs(st.st_mtim);
        s.createdNs = toNs(st.st_ctim);
        s.changedNs = s.createdNs;
        s.device = uint64_t(st.st_dev);
        s.inode = uint64_t(st.st_ino);
    }
    s.directory = S_ISDIR(s.mode);
    s.alias = S_ISLNK(s.mode);
    s.regular = S_ISREG(s.mode);
    if (s.directory) s.length = 0;
    return true;
}

FolderItem::FolderItem(const QString& absolutePath) : m_path(cleanPath(QFile::encodeName(absolutePath))) {}

FolderItem FolderItem::FromNativeBytes(const QByteArray& absolutePath) {
    // The CleanTag constructor stores the bytes unchecked, so whoever uses it must pass an already
    // cleaned path or an empty one.
    return FolderItem(cleanPath(absolutePath), CleanTag{});
}

// Works on the text alone: "/a//b/./../c" keeps a, drops b at "..", then adds c, giving "/a/c".
// Because the disk is not consulted, ".." after a link removes the link's name rather than going
// to its target's parent.
QByteArray FolderItem::cleanPath(const QByteArray& path) {
    // An embedded NUL would cut the path short in the C calls, which would then act on a different
    // item.
    if (path.isEmpty() || path.at(0) != '/' || path.contains('\0')) return QByteArray();
    std::vector<QByteArray> parts;
    for (const QByteArray& part : path.split('/')) {
        if (part.isEmpty() || part == ".") continue;
        if (part == "..") {
            // A ".." at the root has nothing to take back and is ignored, so "/../a" becomes "/a".
            if (!parts.empty()) parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }
    QByteArray clean;
    for (const QByteArray& part : parts) clean += '/' + part;
    return clean.isEmpty() ? QByteArray("/") : clean;
}

QString FolderItem::Name() const {
    if (IsNull()) return QString();
    if (m_path == "/") return QStringLiteral("/");
    return QFile::decodeName(m_path.mid(m_path.lastIndexOf('/') + 1));
}

QString FolderItem::NativePath() const { return QFile::decodeName(m_path); }

FolderItem FolderItem::Parent() const {
    if (IsNull() || m_path == "/") return FolderItem();
    const qsizetype slash = m_path.lastIndexOf('/');
    // For "/a" the only slash is at index 0, and taking the bytes left of it would produce a null
    // item instead of the root.
    return FolderItem(slash <= 0 ? QByteArray("/") : m_path.left(slash), CleanTag{});
}

bool FolderItem::IsValidName(const QString& name) {
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

FolderItem FolderItem::Child(const QString& name) const {
    if (IsNull() || !IsValidName(name)) return FolderItem();
    // The root contributes no base, so its child "a" becomes "/a" and not "//a". Equality compares
    // path bytes, so a doubled slash would make the same item look different.
    const QByteArray base = m_path == "/" ? QByteArray() : m_path;
    return FolderItem(base + '/' + QFile::encodeName(name), CleanTag{});
}

std::optional<FolderItem::Stat> FolderItem::Info() const {
    if (IsNull()) return std::nullopt;
    Stat s;
    if (!FolderItemStat::At(AT_FDCWD, m_path.constData(), s)) return std::nullopt;
    return s;
}

bool FolderItem::Exists() const { return Info().has_value(); }

bool FolderItem::Directory() const {
    const auto s = Info();
    return s && s->directory;
}

bool FolderItem::IsAlias() const {
    const auto s = Info();
    return s && s->alias;
}

// An item that is not a link, including one that does not exist, comes back unchanged with error
// 0. Links in its parent folders are then left unresolved too.
FolderItem FolderItem::Original(int* error) const {
    if (error) *error = 0;
    if (!IsAlias()) return *this;
    // With a null buffer realpath allocates the result itself, so it must be released with free
    // once its bytes are copied.
    char* real = ::realpath(m_path.constData(), nullptr);
    if (!real) {
        if (error) *error = errno;
        return FolderItem();
    }
    const FolderItem original = FolderItem::FromNativeBytes(QByteArray(real));
    std::free(real);
    return original;
}

bool FolderItem::Visible() const {
    if (IsNull()) return false;
    return m_path == "/" || !Name().startsWith(QLatin1Char('.'));
}

bool FolderItem::IsReadable() const {
    // AT_EACCESS checks the effective user, as a real open would, rather than the real user that
    // access checks by default.
    return !IsNull() && ::faccessat(AT_FDCWD, m_path.constData(), R_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) == 0;
}

bool FolderItem::IsWriteable() const {
    return !IsNull() && ::faccessat(AT_FDCWD, m_path.constData(), W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) == 0;
}

bool FolderItem::AcceptsNewItems() const {
    if (IsNull()) return false;
    struct stat st {};
    // Uses stat, which follows links, unlike the other queries, so that a link to a folder passes.
    if (::stat(m_path.constData(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    // Adding an entry to a folder needs search permission as well as write permission. A read-only
    // mount also fails the write check.
    if (::faccessat(AT_FDCWD, m_path.constData(), W_OK | X_OK, AT_EACCESS) != 0) return false;
    // Locked (owner write bit off, immutable) is asked of the folder itself, not of a link to it.
    const FolderItem folder = Original();
    // The link may stop resolving after the checks above, in which case the original is null and
    // the answer is false.
    return !folder.IsNull() && !folder.Locked();
}

int64_t FolderItem::Length() const {
    const auto s = Info();
    return s ? s->length : 0;
}

int64_t FolderItem::ModificationTimeNs() const {
    const auto s = Info();
    return s ? s->modifiedNs : 0;
}

double FolderItem::ModificationSeconds() const {
    const int64_t ns = ModificationTimeNs();
    // Whole seconds convert to double exactly, so rounding is confined to the fraction and the
    // sum. Both parts share a sign, so -1'500'000'000 ns correctly gives -1.5.
    return double(ns / 1'000'000'000) + double(ns % 1'000'000'000) / 1e9;
}

QDateTime FolderItem::ModificationDate() const {
    const auto s = Info();
    return s ? dateOfNs(s->modifiedNs) : QDateTime();
}

QDateTime FolderItem::CreationDate() const {
    const auto s = Info();
    return s ? dateOfNs(s->createdNs) : QDateTime();
}

std::vector<FolderItem> FolderItem::Children() const {
    std::vector<FolderItem> items;
    if (IsNull()) return items;
    DIR* dir = ::opendir(m_path.constData());
    if (!dir) return items;
    const QByteArray base = m_path == "/" ? QByteArray() : m_path;
    while (const dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        // Skips exactly "." and ".."; a hidden name such as ".profile" fails both tests and is
        // kept.
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
        // The name is copied because the directory entry's buffer may be overwritten by the next
        // readdir.
        items.push_back(FolderItem(base + '/' + QByteArray(name), CleanTag{}));
    }
    ::closedir(dir);
    SortByName(items);
    return items;
}

int FolderItem::Count() {
    std::vector<FolderItem> items = Children();
    Listing* listing = new Listing;
    listing->items = std::move(items);
    // Replaces only this object's pointer; copies made earlier go on sharing the old listing. The
    // pointer takes ownership, so the raw one remains valid for the line below.
    m_listing.reset(listing);
    return int(listing->items.size());
}

// Reads the kept listing, so indexes stay steady while a caller loops, even if the folder changes,
// until Count runs again.
FolderItem FolderItem::Item(int index) {
    if (!m_listing) Count();
    // Testing for values below 1 first keeps a negative index from turning into a huge unsigned
    // one.
    if (index < 1 || size_t(index) > m_listing->items.size()) return FolderItem();
    return m_listing->items[size_t(index - 1)];
}

bool FolderItem::CreateAsFolder() {
    if (IsNull()) {
        m_lastError = EINVAL;
        return false;
    }
    // Creates one level only: a missing parent fails with ENOENT and an existing item with EEXIST.
    if (::mkdir(m_path.constData(), 0777) != 0) {
        m_lastError = errno;
        return false;
    }
    m_lastError = 0;
    return true;
}

// --- Names as the user sees them -------------------------------------------------------------

QString FolderItem::DisplayNameOf(const QString& name, bool extensionHidden) {
    if (!extensionHidden) return name;
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // The three cases that keep the name are no dot ("README", -1), a leading dot (".profile", 0)
    // and a trailing dot ("notes."). "a.tar.gz" loses only ".gz".
    if (dot <= 0 || dot == name.size() - 1) return name;
    return name.left(dot);
}

QString FolderItem::DisplayName() const {
    if (IsNull() || m_path == "/") return Name();
    return DisplayNameOf(Name(), !ExtensionVisible());
}

bool FolderItem::ExtensionVisible() const {
    const auto value = Attribute(kHideExtensionAttribute);
    // A missing or unreadable attribute counts as visible. The read goes through Attribute, so
    // asking for this or for DisplayName also overwrites the last error code.
    return !(value && *value == "1");
}

bool FolderItem::SetExtensionVisible(bool visible) {
    // Visible is the default state, so it is stored by removing the attribute rather than by
    // writing another value.
    return visible ? RemoveAttribute(kHideExtensionAttribute) : SetAttribute(kHideExtensionAttribute, "1");
}

QString FolderItem::ShellEscaped(const QString& path) {
    static const QString special = QStringLiteral(" \t\\'\"`$&*();<>|?[]{}!#~=");
    QString out;
    out.reserve(path.size() + 8);
    for (const QChar c : path) {
        if (c == QLatin1Char('\n')) {
            // Single quotes keep the newline literal, whereas the shell discards a backslash
            // followed by a newline.
            out += QLatin1String("'\n'");
            continue;
        }
        if (special.contains(c)) out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

QString FolderItem::ShellPath() const { return ShellEscaped(NativePath()); }

// --- Mac file type and creator ---------------------------------------------------------------

namespace {
QString fourCharCode(const std::optional<QByteArray>& value) {
    return value ? FolderItem::FourCharCodeOf(*value) : QString();
}
}  // namespace

namespace {
std::atomic<uint32_t> g_folderItemTypeEpoch{0};
std::atomic<uint64_t> g_folderItemTypeReads{0};
}  // namespace

// Acquire pairs with the release in NoteTypeAttributeWritten, so a thread that sees the new number
// also sees what the writer did before it. The counter wraps at 32 bits, so compare epochs for
// inequality, not order.
uint32_t FolderItem::TypeAttributeEpoch() { return g_folderItemTypeEpoch.load(std::memory_order_acquire); }
void FolderItem::NoteTypeAttributeWritten() { g_folderItemTypeEpoch.fetch_add(1, std::memory_order_acq_rel); }
uint64_t FolderItem::TypeAttributeReads() { return g_folderItemTypeReads.load(std::memory_order_relaxed); }

QString FolderItem::MacType() const {
    g_folderItemTypeReads.fetch_add(1, std::memory_order_relaxed);
    return fourCharCode(Attribute(kTypeAttribute));
}
QString FolderItem::FourCharCodeOf(const QByteArray& value) {
    const QString code = QString::fromUtf8(value);
    // Length is measured after decoding, in UTF-16 units: an accented letter takes two bytes in
    // UTF-8 but counts once here.
    return code.size() == 4 ? code : QString();
}

QString FolderItem::MacCreator() const { return fourCharCode(Attribute(kCreatorAttribute)); }

namespace {
// A code shorter than four characters is padded with blanks; an empty one removes the attribute.
bool setFourCharCode(FolderItem& item, const char* attribute, const QString& code, int& error) {
    if (code.isEmpty()) return item.RemoveAttribute(attribute);
    // Refused before the disk is touched. The attribute calls record their own errors, so only
    // this branch needs to set one.
    if (code.size() > 4 || code.contains(QChar(0))) {
        error = EINVAL;
        return false;
    }
    // "GIF" is stored as "GIF ", because FourCharCodeOf rejects a value that is not exactly four
    // characters.
    return item.SetAttribute(attribute, code.leftJustified(4, QLatin1Char(' ')).toUtf8());
}
}  // namespace

bool FolderItem::SetMacType(const QString& type) { return setFourCharCode(*this, kTypeAttribute, type, m_lastError); }
bool FolderItem::SetMacCreator(const QString& creator) {
    return setFourCharCode(*this, kCreatorAttribute, creator, m_lastError);
}

// --- Extended attributes -----------------------------------------------------------------------

std::optional<QByteArray> FolderItem::Attribute(const char* name) const {
    if (IsNull()) {
        m_lastError = EINVAL;
        return std::nullopt;
    }
    // The value may grow between asking its size and reading it: ask again then.
    for (int attempt = 0; attempt < 4; ++attempt) {
        const ssize_t size = ::lgetxattr(m_path.constData(), name, nullptr, 0);
        if (size < 0) {
            m_lastError = errno;
            return std::nullopt;
        }
        QByteArray value(qsizetype(size), Qt::Uninitialized);
        const ssize_t got = ::lgetxattr(m_path.constData(), name, value.data(), size_t(value.size()));
        if (got >= 0) {
            // The value may also have shrunk since its size was asked; without this the tail would
            // be uninitialised bytes.
            value.truncate(qsizetype(got));
            m_lastError = 0;
            return value;
        }
        // ERANGE means the buffer has become too small, the one failure worth another round; after
        // four rounds the loop gives up and reports it.
        if (errno != ERANGE) {
            m_lastError = errno;
            return std::nullopt;
        }
    }
    m_lastError = ERANGE;
    return std::nullopt;
}

bool FolderItem::SetAttribute(const char* name, const QByteArray& value) {
    if (IsNull()) {
        m_lastError = EINVAL;
        return false;
    }
    // Flags of 0 create the attribute or replace an existing one.
    const int done = ::lsetxattr(m_path.constData(), name, value.constData(), size_t(value.size()), 0);
    // Noted even after a failure: a half-done write may still have changed the value.
    if (std::strcmp(name, kTypeAttribute) == 0) NoteTypeAttributeWritten();
    if (done != 0) {
        m_lastError = errno;
        return false;
    }
    m_lastError = 0;
    return true;
}

bool FolderItem::RemoveAttribute(const char* name) {
    if (IsNull()) {
        m_lastError = EINVAL;
        return false;
    }
    const int done = ::lremovexattr(m_path.constData(), name);
    // Saved and restored around the epoch update, so that the test below judges the removal's own
    // errno.
    const int removeError = errno;
    if (std::strcmp(name, kTypeAttribute) == 0) NoteTypeAttributeWritten();
    errno = removeError;
    // ENODATA means the attribute was already absent, which is the wanted end state and therefore
    // a success.
    if (done != 0 && errno != ENODATA) {
        m_lastError = errno;
        return false;
    }
    m_lastError = 0;
    return true;
}

// --- Locking -----------------------------------------------------------------------------------

bool FolderItem::Locked() const {
    const auto s = Info();
    // Links have no lock of their own, and a missing item counts as unlocked.
    if (!s || s->alias) return false;
    if (!(s->mode & S_IWUSR)) return true;
    // Only files and folders are opened for their flags: opening a device may have effects.
    if (!s->regular && !s->directory) return false;
    // The item may have been swapped since the stat: O_NOFOLLOW refuses a link, O_NONBLOCK avoids
    // waiting on a FIFO, and O_NOCTTY avoids acquiring a terminal.
    const int fd = ::open(m_path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return false;
    int flags = 0;
    // File systems without these flags fail the ioctl, which reads as not immutable.
    const bool immutable = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_IMMUTABLE_FL);
    ::close(fd);
    return immutable;
}

// Changes the write bits only. The immutable flag is left alone, and while it is set chmod fails,
// so such an item cannot be unlocked here.
bool FolderItem::SetLocked(bool locked) {
    const auto s = Info();
    if (!s) {
        // For a null item no system call ran, so errno would be left over from something
        // unrelated.
        m_lastError = IsNull() ? EINVAL : errno;
        return false;
    }
    // chmod follows links, so going on would change the permissions of the link's target.
    if (s->alias) {
        // Linux keeps no permissions on a symbolic link.
        m_lastError = EOPNOTSUPP;
        return false;
    }
    // Drops the file type bits but keeps setuid, setgid and sticky, which chmod would otherwise
    // clear.
    mode_t mode = mode_t(s->mode) & 07777;
    if (locked)
        mode &= ~mode_t(0222);
    else
        mode |= S_IWUSR | (allowedByUmask() & 0222);
    if (::chmod(m_path.constData(), mode) != 0) {
        m_lastError = errno;
        return false;
    }
    m_lastError = 0;
    return true;
}

// --- Volumes -----------------------------------------------------------------------------------

namespace {
// Lists the volumes anew on each call, so an index matches an earlier VolumeCount only while no
// volume is mounted or unmounted.
std::vector<VolumeInfo> visibleVolumes() {
    std::vector<VolumeInfo> volumes = Volumes::List();
    std::erase_if(volumes, [](const VolumeInfo& v) { return !v.visible; });
    return volumes;
}
}  // namespace

int FolderItem::VolumeCount() { return int(visibleVolumes().size()); }

FolderItem FolderItem::Volume(int index) {
    const std::vector<VolumeInfo> volumes = visibleVolumes();
    // Indexes start at 0 here, unlike the 1-based Item.
    if (index < 0 || size_t(index) >= volumes.size()) return FolderItem();
    return volumes[size_t(index)].root;
}

FolderItem FolderItem::TrashFolder() const {
    // Passing false asks for an existing trash without creating one; the "files" path is then
    // built by name, with no check that it exists.
    const FolderItem trash = Volumes::TrashFor(*this, false);
    return trash.IsNull() ? trash : trash.Child(QStringLiteral("files"));
}
