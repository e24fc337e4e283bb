/*
 * Keeps the slides of a show in order and turns a slide's file into a picture ready to paint.
 * Opening by index first moves the current index and the end mark, then takes the picture from
 * Opener when one is set, otherwise from ComposeSlide, which reads the header, places the picture,
 * decodes it and lays it over the background colour. The static functions touch no member, so a
 * worker can compose while the list stays with the main thread.
 */
#include "slideshow/SlideData.h"

#include <QPainter>

#include <algorithm>

#include "foundation/ErrMng.h"
#include "imaging/Imaging.h"
#include "platform/OSLib.h"

// A missing file leaves the members at their defaults, with a length of 0. Otherwise the length is
// raised to at least 5: 3 becomes 5, 120 stays 120.
SlideObj::SlideObj(const FolderItem& file, int32_t effect, int32_t lengthTicks, Color color) {
    if (file.IsNull() || !file.Exists()) return;
    PicF = file;
    EffectID = effect;
    EffectLengthMillSec = int32_t(std::max(5.0, double(lengthTicks)));
    BackColor = color;
}

bool SlideData::AddSlideObj(const FolderItem& file, int32_t effect, int32_t lengthTicks, Color color) {
    try {
        if (file.IsNull() || !file.Exists()) return true;
        SObjList.push_back(std::make_shared<SlideObj>(file, effect, lengthTicks, color));
        return false;
    } catch (...) {
        ErrMng::LogError(QStringLiteral("SlideData"), QStringLiteral("AddSObj"));
        return false;
    }
}

SlideObjPtr SlideData::GetSObjAtIndex(int32_t index) {
    try {
        // An index outside the list sets the end mark but leaves NowIndex alone: with three
        // slides, 2 returns the last one, and 3 then returns null with NowIndex still 2.
        if (index < 0 || index > GetSObjCount() - 1) {
            EndOfList = true;
            return nullptr;
        }
        NowIndex = index;
        EndOfList = index == GetSObjCount() - 1;
        return SObjList[size_t(index)];
    } catch (...) {
        ErrMng::LogError(QStringLiteral("SlideData"), QStringLiteral("GetSObjAtIndex"));
        return nullptr;
    }
}

// Needs w and h above 0. A 100 x 100 picture in 800 x 600 has the ratios 8 and 6, so the limit 2
// wins and gives (300, 200, 200, 200). For 4000 x 3000 in 1920 x 1080 the scale 0.36 is held
// slightly too large in single precision, so x is cut from 239.99 to 239 and the drawn width is
// 1442.
QRect SlideData::Placement(int32_t w, int32_t h, int32_t width, int32_t height) {
    const float scale = float(std::min({double(width) / double(w), double(height) / double(h), 2.0}));
    const int32_t x = int32_t((double(width) - double(w) * double(scale)) / 2);
    const int32_t y = int32_t((double(height) - double(h) * double(scale)) / 2);
    return QRect(x, y, width - 2 * x, height - 2 * y);
}

QImage SlideData::ComposeSlide(const FolderItem& file, Color back, int32_t width, int32_t height, int64_t maxPixels,
                               const std::atomic<bool>* cancel) {
    if (file.IsNull() || !file.Exists()) return QImage();
    DecodeLimits limits;
    limits.maxPixels = maxPixels;
    limits.cancel = cancel;
    const Imaging::HeaderInfo header = Imaging::Header(file, limits);
    if (header.status != Imaging::Status::Ok || header.size.isEmpty()) return QImage();
    if (width < 1 || height < 1) {
        Imaging::Request full;
        full.pixels = Imaging::Pixels::Premultiplied;
        const Imaging::Decoded d = Imaging::Full(file, full, limits);
        if (d.status != Imaging::Status::Ok || d.image.isNull()) return QImage();
        // An opaque picture would hide the background entirely, so it is returned without being
        // painted again.
        if (!d.image.hasAlphaChannel()) return d.image;
        return OverBackground(d.image, back, d.image.size(), d.image.rect());
    }
    const QRect place = Placement(header.size.width(), header.size.height(), width, height);
    Imaging::Request request;
    // A picture shown enlarged is decoded at its own size and scaled up by the drawing: 100 x 100
    // placed at 200 x 200 is requested as 100 x 100.
    request.box = place.size().boundedTo(header.size);
    // Alpha kept: a transparent part shows the show's background, laid under it here.
    request.pixels = Imaging::Pixels::Premultiplied;
    const Imaging::Decoded d = Imaging::Reduced(file, request, limits);
    if (d.status != Imaging::Status::Ok || d.image.isNull()) return QImage();
    return OverBackground(d.image, back, QSize(width, height), place);
}

QImage SlideData::OverBackground(const QImage& picture, Color back, QSize size, QRect place) {
    QImage target(size, QImage::Format_ARGB32_Premultiplied);
    if (target.isNull()) return picture;
    target.fill(QColor(back.Red, back.Green, back.Blue));
    QPainter p(&target);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(place, picture);
    p.end();
    return target;
}

QImage SlideData::OpenSObjListPicAtIndex(int32_t index, int32_t width, int32_t height) {
    try {
        const SlideObjPtr slide = GetSObjAtIndex(index);
        if (!slide || slide->PicF.IsNull() || !slide->PicF.Exists()) return QImage();
        if (Opener) return Opener(index, *slide, QSize(width, height));
        return ComposeSlide(slide->PicF, slide->BackColor, width, height, OSLib::PixelBudget());
    } catch (...) {
        ErrMng::LogError(QStringLiteral("SlideData"), QStringLiteral("OpenSObjListPicAtIndex"));
        return QImage();
    }
}
