#include "platform/Thumbnailer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHash>
#include <QIcon>
#include <QPainter>
#include <QThread>

#include <algorithm>

#include "framework/FolderItem.h"
#include "platform/FileIconProvider.h"
#include "platform/IconTheme.h"
#include "platform/MimeTypes.h"

namespace Thumbnailer {
namespace {

// The icon's drawn size in a size x size square, proportions kept.
QSize IconFit(QSize drawn, int size) {
    if (drawn.isEmpty() || size < 1) return QSize();
    const double k = std::min(double(size) / drawn.width(), double(size) / drawn.height());
    return QSize(std::clamp(int(drawn.width() * k + 0.5), 1, size), std::clamp(int(drawn.height() * k + 0.5), 1, size));
}

}  // namespace

namespace {

// A drawn icon by everything that decides its pixels and its edge.
using IconKey = std::pair<QString, int>;
using IconCache = QHash<IconKey, QImage>;
// Icons come in a few dozen types and sizes; past this the cache starts again.
constexpr qsizetype kIconCacheLimit = 256;

// The theme reads and scales the icon's image files on every request: each type and edge is
// drawn once. Only the main thread draws icons, so it alone touches the cache.
IconCache& DrawnIcons() {
    static IconCache cache;
    return cache;
}

// Whether the icon theme has the type's icon or its generic one, asked once per theme and type
// (key: the theme and the type's icon names; main thread, as the drawn icons).
bool ThemeHasIcon(const QString& key, const MimeTypeInfo& type) {
    static QHash<QString, bool> known;
    if (const auto found = known.constFind(key); found != known.constEnd()) return found.value();
    const auto themed = [](const QString& name) { return !name.isEmpty() && !IconTheme::FromTheme(name).isNull(); };
    const bool has = themed(type.iconName) || themed(type.genericIconName);
    if (known.size() >= kIconCacheLimit) known.clear();
    known.insert(key, has);
    return has;
}

// What the platform's file icon provider looks at when the theme has no icon for the type.
QString IconFileKind(const QFileInfo& info) {
    QString kind;
    if (!info.exists()) kind += QLatin1Char('m');
    if (info.isRoot()) kind += QLatin1Char('r');
    if (info.isDir()) kind += QLatin1Char('d');
    if (info.isFile()) kind += QLatin1Char('f');
    if (info.isSymLink()) kind += QLatin1Char('l');
    if (info.isDir() && info.absoluteFilePath() == QDir::homePath()) kind += QLatin1Char('h');
    return kind;
}

QIcon LookUpIcon(const MimeTypeInfo& type, const QFileInfo& info, bool directory) {
    QIcon icon;
    if (type.IsValid()) {
        icon = IconTheme::FromTheme(type.iconName);
        if (icon.isNull()) icon = IconTheme::FromTheme(type.genericIconName);
    }
    if (icon.isNull()) {
        const QFileIconProvider& provider = FileIconProvider::Shared();
        icon = provider.icon(info);
        if (icon.isNull()) icon = provider.icon(directory ? QAbstractFileIconProvider::Folder : QAbstractFileIconProvider::File);
    }
    return icon;
}

// The icons looked up, by the drawn icons' key without the edge: another edge of an icon is drawn
// from the same icon. The style's icons read and decode every size's file at each lookup (three
// PNG files for a folder). Main thread, as the drawn icons.
QHash<QString, QIcon>& LookedUpIcons() {
    static QHash<QString, QIcon> icons;
    return icons;
}

QIcon KnownIcon(const QString& key, const MimeTypeInfo& type, const QFileInfo& info, bool directory) {
    QHash<QString, QIcon>& known = LookedUpIcons();
    if (const auto found = known.constFind(key); found != known.constEnd()) return found.value();
    const QIcon icon = LookUpIcon(type, info, directory);
    if (known.size() >= kIconCacheLimit) known.clear();
    known.insert(key, icon);
    return icon;
}

QImage DrawIcon(const QIcon& icon, int size) {
    if (icon.isNull()) return QImage();
    const QImage drawn = icon.pixmap(QSize(size, size)).toImage();
    if (drawn.isNull()) return QImage();
    QImage out(size, size, QImage::Format_ARGB32);
    out.fill(Qt::transparent);
    const QSize fit = IconFit(drawn.size(), size);
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRect(QPoint((size - fit.width()) / 2, (size - fit.height()) / 2), fit), drawn);
    return out;
}

}  // namespace

QString IconName(const FolderItem& file) {
    if (file.IsNull()) return QString();
    return MimeTypes::ForFile(file.NativePath()).iconName;
}

QImage Icon(const FolderItem& file, int size) {
    const QCoreApplication* app = QCoreApplication::instance();
    if (file.IsNull() || size < 1 || !app || QThread::currentThread() != app->thread()) return QImage();
    const MimeTypeInfo type = MimeTypes::ForFile(file.NativePath());
    // Everything the drawing below depends on: the theme, the type's icon names and, for the
    // platform fallback only, what kind of entry the file is (looked at only then).
    const QString names = IconTheme::Name() + QLatin1Char('\n') + type.iconName + QLatin1Char('\n') + type.genericIconName;
    const bool themed = type.IsValid() && ThemeHasIcon(names, type);
    QFileInfo info;
    if (!themed) info = QFileInfo(file.NativePath());
    const IconKey key{names + (themed ? QStringLiteral("\nt") : QStringLiteral("\nk") + IconFileKind(info)), size};
    IconCache& cache = DrawnIcons();
    if (const auto known = cache.constFind(key); known != cache.constEnd()) return known.value();
    const QImage out = DrawIcon(KnownIcon(key.first, type, info, file.Directory()), size);
    if (out.isNull()) return out;
    if (cache.size() >= kIconCacheLimit) cache.clear();
    cache.insert(key, out);
    return out;
}

void ForgetIcons() {
    const QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread()) return;
    DrawnIcons().clear();
    LookedUpIcons().clear();
    FileIconProvider::Forget();
}

}  // namespace Thumbnailer
