#include "panels/KiriFolderTreeListItem.h"

#include <QFile>
#include <QFileIconProvider>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <exception>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "foundation/ErrMng.h"
#include "foundation/LogMng.h"
#include "foundation/StringUtil.h"
#include "platform/FileIconProvider.h"
#include "platform/IconTheme.h"
#include "platform/MimeTypes.h"

namespace {
const QString kFolderTreeItemSender = QStringLiteral("KiriFolderTreeListItem");
constexpr int kFolderTreeIconSide = 16;

// The 16-pixel icon of a kind of entry, made when a row of the kind is first drawn: a kind whose
// rows are all out of view (the volumes above a deep folder) costs nothing, and the style's file
// icons read and decode every size of their PNG files when they are made. Copies share what was
// made. Main thread (the view draws there).
class FolderTreeDeferredIcon : public QIconEngine {
public:
    FolderTreeDeferredIcon(const QString& kind, QAbstractFileIconProvider::IconType fallback)
        : m_state(std::make_shared<State>(State{kind, fallback, std::nullopt})) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        Made().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return Made().pixmap(size, mode, state);
    }
    // The icon's size without making it: the made one is a 16-pixel picture, never enlarged.
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
        const QSize side(kFolderTreeIconSide, kFolderTreeIconSide);
        return size.width() >= side.width() && size.height() >= side.height() ? side
                                                                              : side.scaled(size, Qt::KeepAspectRatio);
    }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
        return {QSize(kFolderTreeIconSide, kFolderTreeIconSide)};
    }
    QIconEngine* clone() const override { return new FolderTreeDeferredIcon(*this); }
    QString key() const override { return QStringLiteral("FolderTreeDeferredIcon"); }
    bool isNull() override { return false; }

private:
    struct State {
        QString kind;
        QAbstractFileIconProvider::IconType fallback;
        std::optional<QIcon> made;
    };

    const QIcon& Made() {
        if (!m_state->made) {
            QIcon icon = IconTheme::FromTheme(m_state->kind);
            if (icon.isNull()) icon = FileIconProvider::Shared().icon(m_state->fallback);
            QIcon sized;
            if (!icon.isNull()) {
                const QPixmap pixmap = icon.pixmap(QSize(kFolderTreeIconSide, kFolderTreeIconSide));
                if (!pixmap.isNull()) sized = QIcon(pixmap);
            }
            m_state->made = sized;
        }
        return *m_state->made;
    }

    std::shared_ptr<State> m_state;
};

// One icon per kind of entry (theme icon name): a folder of 10,000 sub-folders draws one folder
// icon, not 10,000.
QIcon FolderTreeIconOfKind(const QString& kind, QAbstractFileIconProvider::IconType fallback) {
    static QHash<QString, QIcon> cache;
    const auto found = cache.constFind(kind);
    if (found != cache.constEnd()) return *found;
    const QIcon icon(new FolderTreeDeferredIcon(kind, fallback));
    cache.insert(kind, icon);
    return icon;
}

// The theme icon name of a file by its name alone (no read of its contents, no stat).
QString FolderTreeFileIconName(const QString& name) {
    const MimeTypeInfo type = MimeTypes::ForName(name);
    return type.IsValid() ? type.iconName : QStringLiteral("text-x-generic");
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
    // A folder mostly holds a few extensions, in any order: the last few answers are checked
    // first, without making a string of the extension or hashing it (one allocation and one
    // look-up per name, which a folder of 100,000 files mixing ".jpg" and ".mov" paid each time).
    struct Recent {
        QString extension;
        QIcon icon;
    };
    constexpr size_t kFolderTreeRecentExtensions = 8;
    static Recent recent[kFolderTreeRecentExtensions];
    static size_t recentNext = 0;
    const QStringView view = QStringView(name).mid(dot + 1);
    for (const Recent& r : recent) {
        if (!r.extension.isNull() && view == r.extension) return r.icon;
    }
    const QString extension = view.toString();
    const auto found = byExtension.constFind(extension);
    QIcon icon = found != byExtension.constEnd()
                     ? *found
                     : FolderTreeIconOfKind(FolderTreeFileIconName(name), QAbstractFileIconProvider::File);
    if (found == byExtension.constEnd() && byExtension.size() < kFolderTreeExtensionsKept) byExtension.insert(extension, icon);
    recent[recentNext] = {extension, icon};
    recentNext = (recentNext + 1) % kFolderTreeRecentExtensions;
    return icon;
}

// The name part of a path, in place (no copy of the bytes).
QByteArray FolderTreeNameBytesOf(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    return QByteArray::fromRawData(path.constData() + slash + 1, path.size() - slash - 1);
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
    Text = folder.IsNull() || folder.NativePathBytes() == "/"
               ? folder.Name()
               : QFile::decodeName(FolderTreeNameBytesOf(folder.NativePathBytes()));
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
    MakeAllChildren();
    return Items;
}

void KiriFolderTreeListItem::MakeAllChildren() {
    if (m_allMade) return;
    List all;
    all.reserve(size_t(m_children.Count()));
    for (int32_t i = 0; i < m_children.Count(); ++i) {
        const auto made = m_made.constFind(i);
        all.push_back(made != m_made.constEnd() ? *made : MakeChild(i));
    }
    // A child whose object could not be made has no row (the positions hold objects only).
    all.erase(std::remove(all.begin(), all.end(), nullptr), all.end());
    Items = std::move(all);
    m_made.clear();
    m_allMade = true;
}

std::shared_ptr<KiriFolderTreeListItem> KiriFolderTreeListItem::MakeChild(int32_t index) {
    try {
        const QByteArrayView name = m_children.NameBytes(index);
        const QByteArray& parent = TargetFolder.NativePathBytes();
        QByteArray path;
        path.reserve(parent.size() + 1 + name.size());
        path.append(parent);
        if (!parent.endsWith('/')) path.append('/');
        path.append(name);
        FolderItem::ListEntry entry;
        entry.item = FolderItem::FromNativeBytes(path);
        entry.info.directory = m_children.IsDirectory(index);
        entry.info.alias = m_children.IsAlias(index);
        entry.info.regular = !entry.info.directory && !entry.info.alias;
        return NewChild(entry);
    } catch (const std::exception& e) {
        ErrMng::LogError(kFolderTreeItemSender, QString::fromUtf8(e.what()));
        return nullptr;
    }
}

bool KiriFolderTreeListItem::InRange(int32_t index) {
    return index >= 0 && index < ChildCount();
}

int32_t KiriFolderTreeListItem::ChildCount() {
    if (!m_isLoaded) Relist();
    return m_allMade ? int32_t(Items.size()) : m_children.Count();
}

QString KiriFolderTreeListItem::ChildText(int32_t index) {
    if (!InRange(index)) return QString();
    if (m_allMade) return size_t(index) < Items.size() ? Items[size_t(index)]->Text : QString();
    if (const auto made = m_made.constFind(index); made != m_made.constEnd()) return (*made)->Text;
    return QFile::decodeName(m_children.NameBytes(index).toByteArray());
}

QIcon KiriFolderTreeListItem::ChildIcon(int32_t index) {
    if (!InRange(index)) return QIcon();
    if (m_allMade) return size_t(index) < Items.size() ? Items[size_t(index)]->Icon : QIcon();
    if (const auto made = m_made.constFind(index); made != m_made.constEnd()) return (*made)->Icon;
    if (m_children.IsDirectory(index)) {
        return FolderTreeIconOfKind(QStringLiteral("folder"), QAbstractFileIconProvider::Folder);
    }
    if (m_children.IsAlias(index)) {
        return FolderTreeIconOfKind(QStringLiteral("inode-symlink"), QAbstractFileIconProvider::File);
    }
    return FolderTreeFileIcon(QFile::decodeName(m_children.NameBytes(index).toByteArray()));
}

bool KiriFolderTreeListItem::ChildHasChild(int32_t index) {
    return InRange(index) && m_children.IsDirectory(index);
}

std::shared_ptr<KiriTreeListItem> KiriFolderTreeListItem::ChildAt(int32_t index) {
    if (!InRange(index)) return nullptr;
    if (m_allMade) return size_t(index) < Items.size() ? Items[size_t(index)] : nullptr;
    if (const auto made = m_made.constFind(index); made != m_made.constEnd()) return *made;
    auto child = MakeChild(index);
    if (child) m_made.insert(index, child);
    return child;
}

bool KiriFolderTreeListItem::ChildExpanded(int32_t index) {
    if (!InRange(index)) return false;
    if (m_allMade) return size_t(index) < Items.size() && Items[size_t(index)]->Expanded;
    const auto made = m_made.constFind(index);
    return made != m_made.constEnd() && (*made)->Expanded;
}

int32_t KiriFolderTreeListItem::IndexOfChild(const KiriTreeListItem* child) {
    if (!child) return -1;
    if (m_allMade) return KiriTreeListItem::IndexOfChild(child);
    for (auto it = m_made.cbegin(); it != m_made.cend(); ++it) {
        if (it.value().get() == child) return it.key();
    }
    return -1;
}

int32_t KiriFolderTreeListItem::IndexOfEntry(const FolderItem& entry) {
    if (entry.IsNull() || entry.Parent() != TargetFolder) return -1;
    const int32_t count = ChildCount();
    if (m_allMade) {
        for (int32_t i = 0; i < count; ++i) {
            const auto* child = static_cast<const KiriFolderTreeListItem*>(Items[size_t(i)].get());
            if (child->TargetFolder == entry) return i;
        }
        return -1;
    }
    const QByteArray name = entry.NameBytes();
    for (int32_t i = 0; i < count; ++i) {
        if (m_children.NameBytes(i) == QByteArrayView(name)) return i;
    }
    return -1;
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
        KiriFolderTreeChildren fresh;
        int error = 0;
        // Names and kinds only: the rows make their items (and paths) when they need them.
        TargetFolder.ListNames(
            [&](std::string_view name, bool directory, bool alias, size_t count) {
                if (count > 0 && fresh.Count() == 0) fresh.Reserve(count);
                // Hidden: named with a leading dot (the listing's name tells, no stat).
                if (name.empty() || name.front() == '.') return;
                if (!directory && !ShouldListFile) return;
                fresh.Append(QByteArrayView(name.data(), qsizetype(name.size())), directory, alias);
            },
            &error);
        if (error != 0) {
            // A folder that cannot be read (gone, no access) shows no children.
            LogMng::AddToLog(kFolderTreeItemSender, QStringLiteral("読み込めません : ") + TargetFolder.NativePath());
        }
        // Objects held (made for some rows, or a chain put in before the first listing) stay with
        // their entries, by name; an entry that is now of another kind (a file where a folder was)
        // gets a new one.
        QHash<QByteArray, std::shared_ptr<KiriFolderTreeListItem>> held;
        const auto hold = [&held](const std::shared_ptr<KiriTreeListItem>& child) {
            auto folderChild = std::dynamic_pointer_cast<KiriFolderTreeListItem>(child);
            if (folderChild) held.insert(folderChild->TargetFolder.NameBytes(), std::move(folderChild));
        };
        for (const auto& child : Items) hold(child);
        for (const auto& child : std::as_const(m_made)) hold(child);
        const bool wasListedBefore = m_children.Count() > 0 || !held.isEmpty();
        if (m_children.SameEntries(fresh) && (Items.empty() || m_allMade)) return false;
        QHash<int32_t, std::shared_ptr<KiriFolderTreeListItem>> made;
        if (!held.isEmpty()) {
            for (int32_t i = 0; i < fresh.Count(); ++i) {
                const auto kept = held.constFind(fresh.NameBytes(i).toByteArray());
                if (kept != held.constEnd() && (*kept)->HasChild == fresh.IsDirectory(i)) made.insert(i, *kept);
            }
        }
        m_children = std::move(fresh);
        m_made = std::move(made);
        const bool wasAllMade = m_allMade;
        m_allMade = false;
        Items.clear();
        if (wasAllMade) MakeAllChildren();
        return wasListedBefore || m_children.Count() > 0;
    } catch (const std::exception& e) {
        ErrMng::LogError(kFolderTreeItemSender, QString::fromUtf8(e.what()));
        return false;
    }
}

std::shared_ptr<KiriFolderTreeListItem> KiriFolderTreeListItem::NewChild(const FolderItem::ListEntry& entry) {
    if (entry.item.IsNull()) return nullptr;
    auto child = std::make_shared<KiriFolderTreeListItem>(entry.item, entry.info);
    child->ShouldListFile = ShouldListFile;
    return child;
}

std::shared_ptr<KiriFolderTreeListItem> KiriFolderTreeListItem::ChildForFolderItemName(const QString& name) const {
    auto* self = const_cast<KiriFolderTreeListItem*>(this);
    for (int32_t i = 0; i < m_children.Count(); ++i) {
        if (::Equals(self->ChildText(i), name)) return std::dynamic_pointer_cast<KiriFolderTreeListItem>(self->ChildAt(i));
    }
    return nullptr;
}
