/*
 * Turns a drawn icon into a framework picture, either on white or with a mask, and keeps the
 * result in one table for the whole process. Both public getters run through typeIconPicture,
 * which looks in the table, makes the picture on a miss, then looks again before storing it.
 */
#include "model/FileTypeIconPictures.h"

#include <QHash>
#include <QPainter>

#include <mutex>

namespace {

// The thumbnailer keeps up to 256 drawn icons; past this the table starts again.
constexpr qsizetype kTypeIconPicturesLimit = 512;

// The cache key is shared by copies of a QImage and changes when its pixels are modified; the flag
// keeps the two kinds made from one icon apart.
struct TypeIconPictureKey {
    qint64 image = 0;
    bool masked = false;
    bool operator==(const TypeIconPictureKey& other) const = default;
};

// The flag flips the lowest bit, so the two kinds of one icon hash differently.
size_t qHash(const TypeIconPictureKey& key, size_t seed = 0) noexcept {
    return ::qHash(key.image, seed) ^ size_t(key.masked);
}

struct TypeIconPictureTable {
    std::mutex lock;
    QHash<TypeIconPictureKey, PicturePtr> pictures;
};

TypeIconPictureTable& typeIconPictureTable() {
    static TypeIconPictureTable table;
    return table;
}

PicturePtr makeOnWhite(const QImage& icon) {
    PicturePtr picture = Picture::New(icon.width(), icon.height(), 32);
    if (!picture || picture->IsNull()) return nullptr;
    // The same painter settings as Graphics::DrawPicture, whose pixels these must be.
    QPainter p(&picture->Image());
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    p.drawImage(QPointF(0, 0), icon.format() == QImage::Format_ARGB32 ? icon : icon.convertToFormat(QImage::Format_ARGB32));
    return picture;
}

PicturePtr typeIconPicture(const QImage& icon, bool masked) {
    if (icon.isNull()) return nullptr;
    TypeIconPictureTable& table = typeIconPictureTable();
    const TypeIconPictureKey key{icon.cacheKey(), masked};
    {
        std::lock_guard guard(table.lock);
        if (const auto known = table.pictures.constFind(key); known != table.pictures.constEnd()) return known.value();
    }
    PicturePtr made = masked ? Picture::FromQImage(icon) : makeOnWhite(icon);
    // A failure is not stored, so the next call for the same icon tries again.
    if (!made) return nullptr;
    std::lock_guard guard(table.lock);
    // Another thread may have stored this key while the lock was free; handing out its picture
    // keeps one shared picture per key.
    if (const auto known = table.pictures.constFind(key); known != table.pictures.constEnd()) return known.value();
    // An icon used in both kinds takes two entries, so 256 such icons fill the table; the next new
    // key empties it and is then stored alone.
    if (table.pictures.size() >= kTypeIconPicturesLimit) table.pictures.clear();
    table.pictures.insert(key, made);
    return made;
}

}  // namespace

PicturePtr FileTypeIconPictures::OnWhite(const QImage& icon) { return typeIconPicture(icon, false); }

PicturePtr FileTypeIconPictures::Masked(const QImage& icon) { return typeIconPicture(icon, true); }

void FileTypeIconPictures::Forget() {
    TypeIconPictureTable& table = typeIconPictureTable();
    std::lock_guard guard(table.lock);
    table.pictures.clear();
}
