#include "style/ImageTemplate.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "framework/Exceptions.h"
#include "framework/Format.h"
#include "framework/Graphics.h"
#include "model/BasicFileInfo.h"
#include "imaging/OSLibImages.h"
#include "settings/PlanePrefs.h"
#include "style/ThemeImageUtil.h"
#include "tasks/MPicMng.h"

namespace TemplateDraw {
// Cell sizes change with the zoom slider: keep the last few, and none of the very large ones.
constexpr size_t kCachedSizes = 8;
constexpr int32_t kLargestCachedSize = 1024;
// Layers kept per thread: the sizes a thread frames in turn (grid cells, the single view's).
constexpr size_t kKeptLayers = 3;
// A fill of a long, thin picture would scale it far beyond the square; past this many times the
// square's area only the part inside the square is sampled.
constexpr int64_t kMaxScaledAreaFactor = 4;

QImage scaledRgb(const Picture& picture, int32_t size) {
    return ThemeImageUtil::ReadOnlyView(picture.Image())
        .scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// Lays the layer over the frame through the opacity (nullptr: opaque), both squares of the same
// size, into the target at (x, y), cut to the target: one pass instead of cutting the layer and
// drawing two pictures. Every image holds opaque 32-bit pixels; the target may be the layer.
bool composeSquare(QImage& target, int32_t x, int32_t y, const QImage& frame, const QImage& layer,
                   const QImage* opacity) {
    if (target.depth() != 32 || frame.depth() != 32 || layer.depth() != 32) return false;
    const QRect area = QRect(x, y, frame.width(), frame.height()).intersected(target.rect());
    if (area.isEmpty()) return true;
    for (int row = area.top(); row <= area.bottom(); ++row) {
        QRgb* out = reinterpret_cast<QRgb*>(target.scanLine(row)) + area.left();
        const int sx = area.left() - x;
        const int sy = row - y;
        const QRgb* back = reinterpret_cast<const QRgb*>(frame.constScanLine(sy)) + sx;
        const QRgb* front = reinterpret_cast<const QRgb*>(layer.constScanLine(sy)) + sx;
        if (!opacity) {
            std::memcpy(out, front, size_t(area.width()) * sizeof(QRgb));
            continue;
        }
        const uchar* alpha = opacity->constScanLine(sy) + sx;
        for (int i = 0; i < area.width(); ++i) {
            const int a = alpha[i];
            if (a == 255) {
                out[i] = front[i];
            } else if (a == 0) {
                out[i] = back[i];
            } else {
                auto mix = [a](int b, int f) { return b + ((f - b) * a + (f >= b ? 127 : -127)) / 255; };
                out[i] = qRgb(mix(qRed(back[i]), qRed(front[i])), mix(qGreen(back[i]), qGreen(front[i])),
                              mix(qBlue(back[i]), qBlue(front[i])));
            }
        }
    }
    return true;
}

// This thread's white size x size layer. Cells are framed at a few sizes, one per step of a view:
// a fresh square each time faults in its pages again (about 10 us per 4 KiB), so the last few
// sizes are kept and whitened for the next caller once nobody holds them. Layers never leave
// the template's drawing operations, so a kept one is free again when they return.
PicturePtr reusedLayer(int32_t size) {
    thread_local std::vector<PicturePtr> kept;
    for (const PicturePtr& layer : kept) {
        if (layer->Width() == size && layer.use_count() == 1 && !layer->HasMask()) {
            // The fill also gives the pixels a new cache key.
            layer->Image().fill(0xFFFFFFFFu);
            return layer;
        }
    }
    PicturePtr made = Picture::New(size, size, 32);
    if (!made || made->IsNull()) return nullptr;
    if (size <= kLargestCachedSize) {
        if (kept.size() >= kKeptLayers) kept.erase(kept.begin());
        kept.push_back(made);
    }
    return made;
}

// Copies the rows of a square Grayscale8 image into an image of the same format at (x, y), cut to it.
void copyMaskInto(const QImage& square, QImage& mask, int32_t x, int32_t y) {
    const QRect area = QRect(x, y, square.width(), square.height()).intersected(mask.rect());
    if (area.isEmpty()) return;
    for (int row = area.top(); row <= area.bottom(); ++row) {
        std::memcpy(mask.scanLine(row) + area.left(), square.constScanLine(row - y) + (area.left() - x),
                    size_t(area.width()));
    }
}
}  // namespace TemplateDraw

// The frame pictures at one square size, read-only once made.
struct ImageTemplate::Scaled {
    PicturePtr frame;          // the frame picture, opaque
    QImage frameMask;          // Grayscale8, the outline written into targets' masks
    QImage pictureOpacity;     // the same as opacity (255 - level), for laying the picture over the frame
};

ImageTemplate::ImageTemplate(const FolderItem& file) {
    if (BasicFileInfo::CheckBasicalFileErr(file)) return;
    const PlanePrefs prefs(file);
    if (prefs.Name.compare(QLatin1String("Class:ImageTemplate"), Qt::CaseInsensitive) != 0) return;
    if (prefs.CompVersion > 101) return;

    const FolderItem folder = file.Parent();
    // A name that is not one component of the template's own folder counts as a missing picture.
    auto open = [&](const char* key) -> PicturePtr {
        const QString name = prefs.GetPrefForKey(QLatin1String(key));
        if (!FolderItem::IsValidName(name)) return nullptr;
        const FolderItem child = folder.Child(name);
        return child.Exists() ? OSLib::OpenAsPictureByCoreGraphics(child) : nullptr;
    };
    ImgFrameMask = open("ImgFrameMask");
    ImgFrameRGB = open("ImgFrameRGB");
    ImgPictureMask = open("ImgPictureMask");
    if (!ImgFrameMask || !ImgFrameRGB || !ImgPictureMask) return;

    ClopMethod = ThemeImageUtil::ToInt32(std::min(Val(prefs.GetPrefForKey(QStringLiteral("ClopMethod"))), 2.0));
    Info_Creator = prefs.GetPrefForKey(QStringLiteral("Info_Creator"));
    Info_Message = prefs.GetPrefForKey(QStringLiteral("Info_Message"));
    Info_URL = prefs.GetPrefForKey(QStringLiteral("Info_URL"));
    m_inited = true;
}

ImageTemplate::~ImageTemplate() = default;

QRect ImageTemplate::PictureRect(int32_t pictureWidth, int32_t pictureHeight, int32_t size, int32_t clopMethod) {
    if (clopMethod >= 2) return QRect(0, 0, size, size);
    if (pictureWidth < 1 || pictureHeight < 1 || size < 1) return QRect();
    // The scale stays single precision, as the themes' templates were made with.
    const int32_t side = clopMethod == 0 ? std::max(pictureWidth, pictureHeight) : std::min(pictureWidth, pictureHeight);
    const float scale = float(double(size) / double(side));
    const double w = pictureWidth * double(scale);
    const double h = pictureHeight * double(scale);
    using ThemeImageUtil::ToInt32;
    return QRect(ToInt32((size - w) / 2), ToInt32((size - h) / 2), ToInt32(w), ToInt32(h));
}

void ImageTemplate::requirePictures() const {
    if (!ImgFrameRGB || !ImgFrameMask || !ImgPictureMask)
        throw NilObjectException(QStringLiteral("ImageTemplate: the template's pictures are missing"));
}

std::shared_ptr<const ImageTemplate::Scaled> ImageTemplate::makeScaled(int32_t size) const {
    using namespace TemplateDraw;
    auto made = std::make_shared<Scaled>();
    made->frame = Picture::FromQImage(scaledRgb(*ImgFrameRGB, size));
    made->frameMask = scaledRgb(*ImgFrameMask, size).convertToFormat(QImage::Format_Grayscale8);
    const QImage pictureMask = scaledRgb(*ImgPictureMask, size).convertToFormat(QImage::Format_Grayscale8);
    made->pictureOpacity = QImage(size, size, QImage::Format_Alpha8);
    if (!made->frame || made->frameMask.isNull() || pictureMask.isNull() || made->pictureOpacity.isNull())
        return nullptr;
    for (int y = 0; y < size; ++y) {
        const uchar* level = pictureMask.constScanLine(y);
        uchar* opacity = made->pictureOpacity.scanLine(y);
        for (int x = 0; x < size; ++x) opacity[x] = uchar(255 - level[x]);
    }
    return made;
}

std::shared_ptr<const ImageTemplate::Scaled> ImageTemplate::scaledFor(int32_t size) const {
    using namespace TemplateDraw;
    if (size <= kLargestCachedSize) {
        std::lock_guard<std::mutex> lock(m_cacheLock);
        for (CacheEntry& entry : m_cache) {
            if (entry.size == size) {
                entry.lastUse = ++m_useCounter;
                return entry.scaled;
            }
        }
    }
    std::shared_ptr<const Scaled> made = makeScaled(size);
    if (!made || size > kLargestCachedSize) return made;

    std::lock_guard<std::mutex> lock(m_cacheLock);
    for (CacheEntry& entry : m_cache) {
        // Another thread made the same size meanwhile: everyone draws with one copy.
        if (entry.size == size) {
            entry.lastUse = ++m_useCounter;
            return entry.scaled;
        }
    }
    if (m_cache.size() >= kCachedSizes) {
        m_cache.erase(std::min_element(m_cache.begin(), m_cache.end(), [](const CacheEntry& a, const CacheEntry& b) {
            return a.lastUse < b.lastUse;
        }));
    }
    m_cache.push_back(CacheEntry {size, ++m_useCounter, made});
    return made;
}

PicturePtr ImageTemplate::makeLayer(const Picture& source, int32_t size) const {
    using namespace TemplateDraw;
    PicturePtr layer = reusedLayer(size);
    if (!layer) return nullptr;
    if (ClopMethod < 0 || source.IsNull()) return layer;

    const QRect at = PictureRect(source.Width(), source.Height(), size, ClopMethod);
    if (at.isEmpty()) return layer;
    // Scaled from the framework's own ARGB32 pixels, as a plain draw of the picture scales it.
    const QImage pixels = source.HasMask() ? source.ToQImageWithAlpha() : source.Image();
    QImage canvas = ThemeImageUtil::WritableView(layer->Image());
    QPainter p(canvas.isNull() ? &layer->Image() : &canvas);
    auto drawable = [&source](const QImage& image) {
        return source.HasMask() ? image.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                                : ThemeImageUtil::ReadOnlyView(image);
    };
    if (at.size() == pixels.size()) {
        p.drawImage(at.topLeft(), drawable(pixels));
    } else if (int64_t(at.width()) * at.height() <= kMaxScaledAreaFactor * size * size) {
        p.drawImage(at.topLeft(), drawable(pixels.scaled(at.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
    } else {
        p.setRenderHint(QPainter::SmoothPixmapTransform, true);
        p.drawImage(at, drawable(pixels));
    }
    return layer;
}

bool ImageTemplate::drawInto(const Picture& source, Picture& target, int32_t x, int32_t y, int32_t size) const {
    using namespace TemplateDraw;
    if (size < 1 || target.IsNull()) return false;
    requirePictures();
    const std::shared_ptr<const Scaled> scaled = scaledFor(size);
    if (!scaled) return false;
    const PicturePtr layer = makeLayer(source, size);
    if (!layer) return false;
    if (!composeSquare(target.Image(), x, y, scaled->frame->Image(), layer->Image(),
                       ClopMethod >= 0 ? &scaled->pictureOpacity : nullptr))
        return false;
    if (const PicturePtr mask = target.Mask(true)) copyMaskInto(scaled->frameMask, mask->Image(), x, y);
    return true;
}

PicturePtr ImageTemplate::CreateImg(const PicturePtr& picture, int32_t size) const {
    if (!picture || size < 1) return nullptr;
    PicturePtr result = MPicMng::NewMPicture(size, size, 32);
    if (!result) return nullptr;
    return drawInto(*picture, *result, 0, 0, size) ? result : nullptr;
}

void ImageTemplate::DrawImgInto(const PicturePtr& source, const PicturePtr& destination, int32_t x, int32_t y,
                                int32_t size) {
    if (!source || !destination) return;
    drawInto(*source, *destination, x, y, size);
}

void ImageTemplate::PlotImgInto(const PicturePtr& source, Graphics& g, int32_t x, int32_t y, int32_t size,
                                int32_t pixels) {
    using namespace TemplateDraw;
    if (!source || size < 1) return;
    requirePictures();
    const int32_t side = std::max(size, pixels);
    const std::shared_ptr<const Scaled> scaled = scaledFor(side);
    if (!scaled) return;
    const PicturePtr layer = makeLayer(*source, side);
    if (!layer) return;
    // Nothing cuts the square to the frame's outline here, so the framed square is opaque: lay it
    // out in the layer itself and draw it once.
    if (!composeSquare(layer->Image(), 0, 0, scaled->frame->Image(), layer->Image(),
                       ClopMethod >= 0 ? &scaled->pictureOpacity : nullptr))
        return;
    if (side == size)
        g.DrawPicture(*layer, x, y);
    else
        g.DrawPicture(*layer, x, y, size, size, 0, 0, side, side);
}
