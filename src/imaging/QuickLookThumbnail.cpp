/*
 * Produces a file's thumbnail as a CGImage. The URL is turned into a local path first, then the
 * program's own preview maker is tried, and only when that yields nothing is the desktop's
 * thumbnail cache searched. A cached picture counts only if the URI and modification time stored
 * in it match the file, so an outdated one is passed over.
 */
#include "imaging/QuickLookThumbnail.h"

#include <QCryptographicHash>
#include <QDir>
#include <QImageReader>
#include <QUrl>
#include <array>
#include <cmath>

#include "framework/FolderItem.h"
#include "imaging/Thumbnailer.h"
#include "platform/CGImage.h"

namespace OSLib {

FolderItem LocalFileOfURL(CFURL* url) {
    if (!url) return FolderItem();
    const QByteArray text = url->Text().toLatin1();
    if (!text.startsWith("file://")) return FolderItem();
    QByteArray path = text.mid(7);
    // "file://host/path": only the local host.
    if (!path.startsWith('/')) {
        const qsizetype slash = path.indexOf('/');
        if (slash < 0 || path.left(slash) != "localhost") return FolderItem();
        path = path.mid(slash);
    }
    // Query and fragment are cut before the escapes are decoded, so that a %3F or %23 in a file
    // name stays part of the name.
    const qsizetype query = path.indexOf('?');
    if (query >= 0) path.truncate(query);
    const qsizetype fragment = path.indexOf('#');
    if (fragment >= 0) path.truncate(fragment);
    path = QByteArray::fromPercentEncoding(path);
    // A decoded %00 would end the path early wherever it is used as a C string.
    if (path.isEmpty() || path.contains('\0')) return FolderItem();
    return FolderItem::FromNativeBytes(path);
}

namespace {

QString UserThumbnailCache() {
    QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
    if (cache.isEmpty() || !QDir::isAbsolutePath(cache)) cache = QDir::homePath() + QStringLiteral("/.cache");
    return cache + QStringLiteral("/thumbnails");
}

}  // namespace

QImage CachedDesktopThumbnail(const FolderItem& file, int size, const QString& cacheFolder) {
    if (file.IsNull() || size < 1) return QImage();
    const std::optional<FolderItem::Stat> info = file.Info();
    if (!info || info->directory) return QImage();
    const QByteArray uri = FolderItemURLPath(file).toLatin1();
    const QString name = QString::fromLatin1(QCryptographicHash::hash(uri, QCryptographicHash::Md5).toHex()) +
                         QStringLiteral(".png");
    const QString root = cacheFolder.isEmpty() ? UserThumbnailCache() : cacheFolder;
    struct Level {
        const char* folder;
        int size;
    };
    static constexpr std::array<Level, 4> kLevels = {
        {{"normal", 128}, {"large", 256}, {"x-large", 512}, {"xx-large", 1024}}};
    // The smallest level that is large enough first, then the larger ones, then the smaller ones
    // from the largest down.
    std::vector<const Level*> order;
    // A size of 200 tries large, x-large, xx-large and then normal; 2000 tries xx-large first and
    // goes down.
    for (const Level& level : kLevels)
        if (level.size >= size) order.push_back(&level);
    for (auto it = kLevels.rbegin(); it != kLevels.rend(); ++it)
        if (it->size < size) order.push_back(&*it);
    // Compared as text in whole seconds: 1999999999 ns gives "1".
    const QString mtime = QString::number(info->modifiedNs / 1000000000);
    for (const Level* level : order) {
        QImageReader reader(root + QLatin1Char('/') + QLatin1String(level->folder) + QLatin1Char('/') + name, "png");
        // A cached thumbnail is at most 1024 pixels a side; anything larger is not one.
        const QSize declared = reader.size();
        if (!declared.isValid() || declared.width() > 1024 || declared.height() > 1024) continue;
        QImage image = reader.read();
        if (image.isNull()) continue;
        if (image.text(QStringLiteral("Thumb::URI")).toLatin1() != uri) continue;
        if (image.text(QStringLiteral("Thumb::MTime")) != mtime) continue;
        image = image.convertToFormat(QImage::Format_ARGB32);
        if (image.width() > size || image.height() > size) {
            const QSize fitted = Thumbnailer::FitSize(image.size(), size, size, false);
            image = image.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        }
        return image;
    }
    return QImage();
}

CGImage* QLThumbnailImageCreate(void* /*allocator*/, CFURL* url, CGSize maxThumbnailSize, CFDictionary* /*options*/) {
    // Sizes are cut to whole pixels: 0.5, NaN and infinity give 0, which ends the call, and 20000
    // gives 16384. The checks come before the cast because converting an out-of-range float to int
    // is undefined.
    auto side = [](float value) { return !std::isfinite(value) || value < 1.0f ? 0 : value >= 16384.0f ? 16384 : int(value); };
    const int width = side(maxThumbnailSize.width), height = side(maxThumbnailSize.height);
    if (width < 1 || height < 1) return nullptr;
    const FolderItem file = LocalFileOfURL(url);
    if (file.IsNull()) return nullptr;
    const std::optional<FolderItem::Stat> info = file.Info();
    if (!info || info->directory) return nullptr;
    QImage image = Thumbnailer::Preview(file, width, height, false);
    // The cache lookup takes a single side, so the shorter one is used to keep the result inside
    // both limits.
    if (image.isNull()) image = CachedDesktopThumbnail(file, std::min(width, height));
    if (image.isNull()) return nullptr;
    return CGImageCreateWithQImage(std::move(image));
}

}  // namespace OSLib
