#pragma once
// A file or folder named by its absolute POSIX path: a value that copies cheaply and never
// resolves anything against the current directory. The path is kept as the bytes the file
// system uses and cleaned lexically ("//" and "." dropped, ".." taken back one component);
// a relative, empty or NUL-holding path gives the null item, as does the parent of "/" and a
// child name that is not one plain component. Symbolic links are the framework's aliases and
// are not followed: every query looks at the item itself (lstat/statx).
//
// Queries ask the file system each time; Info() gives all of a stat at once for hot paths.
// Threads: any thread may use its own items; the listing cached by Count/Item belongs to the
// object it was made in.
#include <QByteArray>
#include <QDateTime>
#include <QSharedData>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

class FolderItem {
public:
    // The null item.
    FolderItem() = default;
    // An item by its absolute path (text, encoded as the file system's names are).
    explicit FolderItem(const QString& absolutePath);
    // An item by the path's own bytes.
    static FolderItem FromNativeBytes(const QByteArray& absolutePath);

    bool IsNull() const { return m_path.isEmpty(); }
    explicit operator bool() const { return !IsNull(); }
    friend bool operator==(const FolderItem& a, const FolderItem& b) { return a.m_path == b.m_path; }
    friend bool operator!=(const FolderItem& a, const FolderItem& b) { return !(a == b); }

    // The last component ("/" for the root; empty for the null item).
    QString Name() const;
    // The absolute path as text ("/home/a/b"); empty for the null item.
    QString NativePath() const;
    QString AbsolutePath() const { return NativePath(); }
    const QByteArray& NativePathBytes() const { return m_path; }

    // The folder holding this item; the null item for "/" and for the null item.
    FolderItem Parent() const;
    // The item of that name inside this one; the null item when the name is empty, ".", "..",
    // or holds "/" or NUL (see IsValidName), or when this item is null.
    FolderItem Child(const QString& name) const;
    static bool IsValidName(const QString& name);

    // Names as the file system keeps them. A name that is no valid UTF-8 keeps every byte here,
    // while Name() shows each bad byte as U+FFFD (so Child(Name()) may name another item): copies,
    // moves, renames and conflict checks go by these bytes; only what is shown is converted.
    QByteArray NameBytes() const;
    // The item of that name inside this one; null as Child is for a bad name (IsValidNameBytes).
    FolderItem ChildBytes(const QByteArray& name) const;
    // Not empty, not "." or "..", without "/" or NUL.
    static bool IsValidNameBytes(const QByteArray& name);

    // One lstat of the item.
    struct Stat {
        bool directory = false;
        bool alias = false;       // a symbolic link
        bool regular = false;
        int64_t length = 0;       // bytes; 0 for folders
        int64_t modifiedNs = 0;   // nanoseconds since 1970-01-01 UTC
        int64_t createdNs = 0;    // birth time when the file system keeps one, else the change time
        int64_t changedNs = 0;    // change time (st_ctime): moves with every attribute set or removed
        uint32_t mode = 0;        // permission bits and file type, as st_mode
        uint64_t device = 0;
        uint64_t inode = 0;
    };
    // The stat of the item; nullopt when it does not exist or cannot be reached.
    std::optional<Stat> Info() const;

    bool Exists() const;
    bool Directory() const;
    bool IsAlias() const;
    // What the item stands for: for a link, the end of its chain (every link followed, the
    // kernel's loop limit applying), by its real path; any other item is its own original. Null
    // when the chain ends nowhere (a dangling or looping link) or cannot be followed, with the
    // errno in *error when asked.
    FolderItem Original(int* error = nullptr) const;
    // Named without a leading ".".
    bool Visible() const;
    bool IsReadable() const;
    bool IsWriteable() const;
    // Whether this user may make new items inside: a folder (a link to one counts) that is not
    // locked, that the effective user may write and search, on a file system mounted writable.
    bool AcceptsNewItems() const;
    int64_t Length() const;
    // 0 when the item does not exist.
    int64_t ModificationTimeNs() const;
    // Seconds since 1970 with the fraction of the nanoseconds.
    double ModificationSeconds() const;
    // Invalid when the item does not exist.
    QDateTime ModificationDate() const;
    QDateTime CreationDate() const;

    // The items inside this folder, sorted by name (see SortByName); empty when this is no
    // folder or it cannot be read.
    std::vector<FolderItem> Children() const;
    // Count lists the folder again and keeps the listing; Item(i) reads it, 1-based as the
    // framework counts (listing first when nothing is kept); the null item outside 1..Count.
    int Count();
    FolderItem Item(int index);

    // Makes this item as a folder (mode 0777 less the umask). False on failure, with the error
    // in LastErrorCode.
    bool CreateAsFolder();

    // --- Names as the user sees them ---------------------------------------------------------
    // The child without resolving aliases (every query here leaves links alone, so it is Child).
    FolderItem TrueChild(const QString& name) const { return Child(name); }
    // The name shown to the user: Name without its extension while the extension is hidden.
    QString DisplayName() const;
    // The rule behind DisplayName: the last extension goes only when there is one and the name
    // is not just a leading dot and a word (".profile" keeps its name).
    static QString DisplayNameOf(const QString& name, bool extensionHidden);
    // The extension is hidden when the attribute user.tavra.hideext holds "1".
    bool ExtensionVisible() const;
    bool SetExtensionVisible(bool visible);
    // The path with the shell's special characters escaped by a backslash (a newline, which a
    // backslash would join away, is written as a quoted newline).
    QString ShellPath() const;
    static QString ShellEscaped(const QString& path);

    // --- Mac file type and creator (user.tavra.type / user.tavra.creator) ---------------------
    // Four characters, trailing blanks kept; empty when the file carries none (the image format
    // table then decides by extension).
    QString MacType() const;
    QString MacCreator() const;
    // A type or creator attribute's value as a code: exactly four characters, else empty.
    static QString FourCharCodeOf(const QByteArray& value);
    bool SetMacType(const QString& type);
    bool SetMacCreator(const QString& creator);
    // Grows each time this program sets, removes or copies the type attribute of any item, so
    // that answers remembered from it can tell they may be stale without asking the disk.
    static uint32_t TypeAttributeEpoch();
    static void NoteTypeAttributeWritten();
    // How many times the type attribute was read (MacType), for checking that remembered answers
    // are used.
    static uint64_t TypeAttributeReads();

    // --- Extended attributes ------------------------------------------------------------------
    // nullopt when the item has no such attribute or the file system keeps none (the errno in
    // LastErrorCode: ENODATA, ENOTSUP...). Links are not followed.
    std::optional<QByteArray> Attribute(const char* name) const;
    bool SetAttribute(const char* name, const QByteArray& value);
    bool RemoveAttribute(const char* name);  // true also when there was none

    // --- Locking --------------------------------------------------------------------------------
    // Locked: the owner may not write the item (owner write bit off) or it is immutable.
    bool Locked() const;
    bool SetLocked(bool locked);

    // --- Changes ------------------------------------------------------------------------------
    // Every change answers false on failure with the errno in LastErrorCode, and leaves the file
    // system as it was. None of them ever replaces an existing item.
    // Renames within the folder (RENAME_NOREPLACE); this object then names the new item. A bad
    // name (see IsValidName) fails with EINVAL, an existing target with EEXIST.
    bool Rename(const QString& newName);
    // Rename by the new name's own bytes (see NameBytes).
    bool RenameBytes(const QByteArray& newName);
    // Moves into the folder `destination` (or to the path `destination` when it is no folder),
    // across file systems by copy and delete; this object then names the new item. A move across
    // file systems first checks that the whole source can be deleted (permissions, immutable
    // files, no mount point inside: EBUSY), deletes the source only once the whole copy is in
    // place, and should the deletion still fail midway, puts back what it deleted from the copy
    // and removes the copy: a failed move leaves both sides as they were.
    bool MoveFileTo(const FolderItem& destination);
    // Copies a file, a link (as a link) or a whole folder into the folder `destination` (or to
    // that path when it is no folder), with modification times, permissions and user
    // attributes. A partial copy is removed again on failure.
    bool CopyFileTo(const FolderItem& destination) const;
    // Deletes a file, a link or an empty folder.
    bool Delete();
    bool SetModificationNs(int64_t ns);

    // --- Volumes and special folders (see Volumes.h for the provider) -------------------------
    // The mounted volumes, index 0 the root "/"; the null item out of range.
    // Only the volumes shown to the user count (not proc, sysfs, tmpfs at /run...).
    static int VolumeCount();
    static FolderItem Volume(int index);
    // The trash's "files" folder for this item's volume; null when that volume has no trash yet
    // (Volumes::TrashFor with create makes one). Asking never creates anything.
    FolderItem TrashFolder() const;
    // The errno of the last failed change made through this object; 0 after a success.
    int LastErrorCode() const { return m_lastError; }

    // Sorts by name without regard to letter case, with digit runs in numeric order ("file2"
    // before "file10"); names equal that way keep a fixed order by their bytes.
    static void SortByName(std::vector<FolderItem>& items);
    // Takes the name order's rules from the collator, once for the program, which the first sort
    // or sorted listing would otherwise do (some milliseconds). Any thread.
    static void PrepareNameOrder();

    // --- Fast listing -----------------------------------------------------------------------
    // How much ListEntries learns about each entry beyond its name.
    enum class ListDetail {
        Names,  // no call per entry
        Kinds,  // directory / alias / regular from the folder read itself; a statx only where the
                // file system does not tell the type
        Stats,  // one statx per entry: everything in Stat
    };
    // One entry of a listing: the item and what the listing learnt of it. With Names only the
    // item is set; with Kinds `info` holds directory, alias, regular and the type bits of mode;
    // with Stats (hasStat true) all of `info`, as Info() would answer it.
    struct ListEntry;
    // The entries of this folder in one pass of readdir, "." and ".." left out, sorted as
    // SortByName sorts. Symbolic links are entries of their own, never followed. An entry gone
    // before its statx is left out. Empty when this is no folder or it cannot be read; the errno
    // then in *error (0 on success) when error is given. With sorted false the entries come in
    // the folder's own order and no sort keys are made (for callers that look entries up by
    // path). Any thread; keeps nothing. A large sorted listing with stats sorts its names on a
    // helper thread of its own while it stats, and joins it before it answers.
    std::vector<ListEntry> ListEntries(ListDetail detail, int* error = nullptr, bool sorted = true) const;
    // The same listing handed entry by entry to `take`, in the same order, without a vector of
    // all entries (at 300,000 entries that vector alone is 33 MB of fresh memory). `take` may
    // move from the entry. A sorted listing tells in `count` how many entries it hands in all;
    // an unsorted one hands each entry as it reads it, with count 0. The paths of one listing
    // share blocks of a few KB (a path kept alone keeps its block): for callers that keep most
    // entries, as a folder's first listing does, or none.
    using EntrySink = std::function<void(ListEntry& entry, size_t count)>;
    void ListEntries(ListDetail detail, const EntrySink& take, int* error = nullptr, bool sorted = true) const;
    // The sorted listing with ListDetail::Kinds for callers that keep only names and kinds (the
    // folder tree): each entry's name bytes (valid during the call), whether it is a folder and
    // whether a link, and how many entries come in all; no item, path or Stat is made per entry.
    using NameSink = std::function<void(std::string_view name, bool directory, bool alias, size_t count)>;
    void ListNames(const NameSink& take, int* error = nullptr) const;

private:
    struct CleanTag {};
    FolderItem(QByteArray cleanPath, CleanTag) : m_path(std::move(cleanPath)) {}
    static QByteArray cleanPath(const QByteArray& path);
    // Both ListEntries; `packed`: the paths share blocks (see the EntrySink variant).
    void listInto(ListDetail detail, const EntrySink& take, int* error, bool sorted, bool packed) const;
    // Copies to exactly `target` (which must not exist yet).
    bool copyTo(const FolderItem& target) const;
    // After a rename or move: on success this object names `target`; else err is kept.
    bool settle(int err, const FolderItem& target);

    // The listing Count keeps, shared by copies. A pointer of one word rather than a
    // std::shared_ptr: every file item of a listed folder carries a FolderItem.
    struct Listing : QSharedData {
        std::vector<FolderItem> items;
    };

    QByteArray m_path;
    QExplicitlySharedDataPointer<const Listing> m_listing;
    mutable int m_lastError = 0;
};

struct FolderItem::ListEntry {
    FolderItem item;
    Stat info;
    bool hasStat = false;
};
