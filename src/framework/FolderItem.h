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
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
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

    // One lstat of the item.
    struct Stat {
        bool directory = false;
        bool alias = false;       // a symbolic link
        bool regular = false;
        int64_t length = 0;       // bytes; 0 for folders
        int64_t modifiedNs = 0;   // nanoseconds since 1970-01-01 UTC
        int64_t createdNs = 0;    // birth time when the file system keeps one, else the change time
        uint32_t mode = 0;        // permission bits and file type, as st_mode
        uint64_t device = 0;
        uint64_t inode = 0;
    };
    // The stat of the item; nullopt when it does not exist or cannot be reached.
    std::optional<Stat> Info() const;

    bool Exists() const;
    bool Directory() const;
    bool IsAlias() const;
    // Named without a leading ".".
    bool Visible() const;
    bool IsReadable() const;
    bool IsWriteable() const;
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
    // The errno of the last failed change made through this object; 0 after a success.
    int LastErrorCode() const { return m_lastError; }

    // Sorts by name without regard to letter case, with digit runs in numeric order ("file2"
    // before "file10"); names equal that way keep a fixed order by their bytes.
    static void SortByName(std::vector<FolderItem>& items);

private:
    struct CleanTag {};
    FolderItem(QByteArray cleanPath, CleanTag) : m_path(std::move(cleanPath)) {}
    static QByteArray cleanPath(const QByteArray& path);

    QByteArray m_path;
    std::shared_ptr<const std::vector<FolderItem>> m_listing;
    int m_lastError = 0;
};
