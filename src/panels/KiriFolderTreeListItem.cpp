#include "panels/KiriFolderTreeListItem.h"

#include <QFileIconProvider>
#include <QHash>
#include <QMimeDatabase>
#include <QPixmap>

#include <exception>
#include <utility>

#include "foundation/ErrMng.h"
#include "foundation/LogMng.h"
#include "foundation/StringUtil.h"

namespace {
const QString kFolderTreeItemSender = QStringLiteral("KiriFolderTreeListItem");
constexpr int kFolderTreeIconSide = 16;

// One 16-pixel icon per kind of entry (theme icon name), made the first time the kind is shown:
// a folder of 10,000 sub-folders draws one folder icon, not 10,000.
QIcon FolderTreeIconOfKind(const QString& kind, QAbstractFileIconProvider::IconType fallback) {
    static QHash<QString, QIcon> cache;
    const auto found = cache.constFind(kind);
    if (found != cache.constEnd()) return *found;
    QIcon icon = QIcon::fromTheme(kind);
    if (icon.isNull()) icon = QFileIconProvider().icon(fallback);
    QIcon sized;
    if (!icon.isNull()) {
        const QPixmap pixmap = icon.pixmap(QSize(kFolderTreeIconSide, kFolderTreeIconSide));
        if (!pixmap.isNull()) sized = QIcon(pixmap);
    }
    cache.insert(kind, sized);
    return sized;
}

// The theme icon name of a file by its name alone (no read of its contents, no stat).
QString FolderTreeFileIconName(const QString& name) {
    static const QMimeDatabase db;
    const QMimeType type = db.mimeTypeForFile(name, QMimeDatabase::MatchExtension);
    return type.isValid() ? type.iconName() : QStringLiteral("text-x-generic");
}

// The icon of a file by its name. The database's pattern match costs about 10 microseconds a
// name, a second for a folder of 100,000 files, so names with one extension share the answer of
// the first of them. Only a plain "name.ext" is keyed so (the extension as written: some patterns
// tell "*.C" from "*.c"); names such as "a.tar.gz" or "Makefile" have patterns of their own and
// are matched each time. The table stays small however odd the extensions of a folder are.
QIcon FolderTreeFileIcon(const QString& name) {
    static QHash<QString, QIcon> byExtension;
    constexpr qsizetype kFolderTreeExtensionMax = 16;
    constexpr qsizetype kFolderTreeExtensionsKept = 1024;
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const bool keyed = dot > 0 && dot < name.size() - 1 && name.size() - dot <= kFolderTreeExtensionMax &&
                       name.indexOf(QLatin1Char('.')) == dot;
    if (!keyed) return FolderTreeIconOfKind(FolderTreeFileIconName(name), QAbstractFileIconProvider::File);
    // Neighbours in a folder mostly share their extension: the last answer is checked first,
    // without making a string of the extension.
    static QString lastExtension;
    static QIcon lastIcon;
    const QStringView view = QStringView(name).mid(dot + 1);
    if (!lastExtension.isNull() && view == lastExtension) return lastIcon;
    const QString extension = view.toString();
    const auto found = byExtension.constFind(extension);
    QIcon icon = found != byExtension.constEnd()
                     ? *found
                     : FolderTreeIconOfKind(FolderTreeFileIconName(name), QAbstractFileIconProvider::File);
    if (found == byExtension.constEnd() && byExtension.size() < kFolderTreeExtensionsKept) byExtension.insert(extension, icon);
    lastExtension = extension;
    lastIcon = icon;
    return icon;
}
}  // namespace

KiriFolderTreeListItem::KiriFolderTreeListItem(const FolderItem& folder) {
    TargetFolder = folder.IsNull() ? SpecialFolder::Home() : folder;
    FolderItem::Stat kind;
    if (const auto info = TargetFolder.Info()) kind = *info;
    HasChild = kind.directory;
    Text = TargetFolder.DisplayName();
    Icon = GetIcon(TargetFolder, kind);
}

KiriFolderTreeListItem::KiriFolderTreeListItem(const FolderItem& folder, const FolderItem::Stat& kind) {
    TargetFolder = folder;
    HasChild = kind.directory;
    // The name as listed: whether a file hides its extension takes an attribute read per entry,
    // which a folder of 100,000 files would pay on every expansion.
    Text = folder.Name();
    // A file's icon goes by the name just decoded: decoding it again per entry shows at 100,000.
    Icon = kind.directory || kind.alias || folder.IsNull() ? GetIcon(folder, kind) : FolderTreeFileIcon(Text);
}

KiriFolderTreeListItem::~KiriFolderTreeListItem() = default;

std::shared_ptr<KiriFolderTreeListItem> KiriFolderTreeListItem::ForVolume(const VolumeInfo& volume) {
    FolderItem::Stat kind;
    kind.directory = true;
    auto item = std::make_shared<KiriFolderTreeListItem>(volume.root, kind);
    if (!volume.name.isEmpty()) item->Text = volume.name;
    item->Icon = FolderTreeIconOfKind(volume.removable ? QStringLiteral("drive-removable-media")
                                                       : QStringLiteral("drive-harddisk"),
                                      QAbstractFileIconProvider::Drive);
    return item;
}

std::shared_ptr<KiriFolderTreeListItem> KiriFolderTreeListItem::CreateForFolder(const FolderItem& folder) {
    if (folder.IsNull()) return nullptr;
    const FolderItem root = Volumes::VolumeOf(folder).root;
    std::vector<FolderItem> path;
    for (FolderItem f = folder; !f.IsNull(); f = f.Parent()) {
        path.push_back(f);
        if (f == root) break;
    }
    std::shared_ptr<KiriFolderTreeListItem> parent;
    for (auto it = path.rbegin(); it != path.rend(); ++it) {
        auto item = std::make_shared<KiriFolderTreeListItem>(*it);
        item->Expanded = true;
        if (parent) {
            item->ShouldListFile = parent->ShouldListFile;
            parent->Items.push_back(item);
        }
        parent = std::move(item);
    }
    return parent;
}

QIcon KiriFolderTreeListItem::GetIcon(const FolderItem& entry, const FolderItem::Stat& kind) {
    if (entry.IsNull()) return QIcon();
    try {
        if (kind.directory) return FolderTreeIconOfKind(QStringLiteral("folder"), QAbstractFileIconProvider::Folder);
        if (kind.alias) return FolderTreeIconOfKind(QStringLiteral("inode-symlink"), QAbstractFileIconProvider::File);
        return FolderTreeFileIcon(entry.Name());
    } catch (const std::exception& e) {
        ErrMng::LogError(kFolderTreeItemSender, QString::fromUtf8(e.what()));
        return QIcon();
    }
}

const KiriTreeListItem::List& KiriFolderTreeListItem::ChildItems() {
    if (!m_isLoaded) Relist();
    return Items;
}

bool KiriFolderTreeListItem::ChangedSinceListed() const {
    return m_isLoaded && TargetFolder.ModificationTimeNs() != m_listedTimeNs;
}

bool KiriFolderTreeListItem::Relist() {
    m_isLoaded = true;
    // The time is taken before the read: a change during the read shows as a later time.
    m_listedTimeNs = TargetFolder.ModificationTimeNs();
    if (!HasChild) return false;
    try {
        QHash<QByteArray, std::shared_ptr<KiriFolderTreeListItem>> held;
        for (const auto& child : Items) {
            auto folderChild = std::dynamic_pointer_cast<KiriFolderTreeListItem>(child);
            if (folderChild) held.insert(folderChild->TargetFolder.NativePathBytes(), std::move(folderChild));
        }
        List fresh;
        int error = 0;
        TargetFolder.ListEntries(
            FolderItem::ListDetail::Kinds,
            [&](FolderItem::ListEntry& entry, size_t count) {
                if (count > 0 && fresh.empty()) fresh.reserve(count);
                const auto kept = held.constFind(entry.item.NativePathBytes());
                // An entry that is now of another kind (a file where a folder was) is a new row.
                if (kept != held.constEnd() && (*kept)->HasChild == entry.info.directory) {
                    fresh.push_back(*kept);
                    return;
                }
                if (auto child = NewChild(entry)) fresh.push_back(std::move(child));
            },
            &error);
        if (error != 0) {
            // A folder that cannot be read (gone, no access) shows no children.
            LogMng::AddToLog(kFolderTreeItemSender, QStringLiteral("読み込めません : ") + TargetFolder.NativePath());
        }
        if (fresh == Items) return false;
        Items = std::move(fresh);
        return true;
    } catch (const std::exception& e) {
        ErrMng::LogError(kFolderTreeItemSender, QString::fromUtf8(e.what()));
        return false;
    }
}

std::shared_ptr<KiriFolderTreeListItem> KiriFolderTreeListItem::NewChild(const FolderItem::ListEntry& entry) {
    if (entry.item.IsNull()) return nullptr;
    // Hidden: named with a leading dot (the listing's name tells, no stat).
    if (entry.item.NameBytes().startsWith('.')) return nullptr;
    if (!entry.info.directory && !ShouldListFile) return nullptr;
    auto child = std::make_shared<KiriFolderTreeListItem>(entry.item, entry.info);
    child->ShouldListFile = ShouldListFile;
    return child;
}

std::shared_ptr<KiriFolderTreeListItem> KiriFolderTreeListItem::ChildForFolderItemName(const QString& name) const {
    for (const auto& child : Items) {
        auto folderChild = std::dynamic_pointer_cast<KiriFolderTreeListItem>(child);
        if (folderChild && ::Equals(folderChild->TargetFolder.Name(), name)) return folderChild;
    }
    return nullptr;
}
