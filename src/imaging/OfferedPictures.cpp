#include "imaging/OfferedPictures.h"

#include <QMimeData>
#include <QStringList>

#include "imaging/Imaging.h"

namespace OfferedPictures {
namespace {

// The image/* renditions, PNG first.
QStringList Renditions(const QMimeData& data) {
    // Offered as jpeg, png, bmp, the list comes out as png, jpeg, bmp.
    QStringList renditions;
    for (const QString& format : data.formats()) {
        if (!format.startsWith(QLatin1String("image/"))) continue;
        if (format == QLatin1String("image/png"))
            renditions.prepend(format);
        else
            renditions.append(format);
    }
    return renditions;
}

QImage Decode(const QByteArray& bytes, const DecodeLimits& limits) {
    if (bytes.isEmpty()) return QImage();
    Imaging::Request request;
    request.pixels = Imaging::Pixels::Straight;
    request.pooled = false;  // kept by the caller for as long as it likes
    Imaging::Decoded decoded = Imaging::Full(bytes, request, limits);
    // A decode that is not Whole() counts as a failure, so a partial picture never wins over a
    // later format that decodes completely.
    return decoded.Whole() ? std::move(decoded.image) : QImage();
}

// A picture with no bytes to decode: one set as a QImage in this program.
QImage OwnPicture(const QMimeData& data) {
    if (!data.hasImage()) return QImage();
    return qvariant_cast<QImage>(data.imageData());
}

}  // namespace

std::vector<QImage> All(const QMimeData& data, const DecodeLimits& limits) {
    std::vector<QImage> pictures;
    const QStringList renditions = Renditions(data);
    if (renditions.isEmpty()) {
        QImage own = OwnPicture(data);
        if (!own.isNull()) pictures.push_back(std::move(own));
        return pictures;
    }
    for (const QString& format : renditions) {
        QImage image = Decode(data.data(format), limits);
        if (!image.isNull()) pictures.push_back(std::move(image));
    }
    return pictures;
}

QImage First(const QMimeData& data, const DecodeLimits& limits) {
    const QStringList renditions = Renditions(data);
    if (renditions.isEmpty()) return OwnPicture(data);
    // Data is fetched inside the loop, so formats after the first success are neither requested
    // nor decoded.
    for (const QString& format : renditions) {
        QImage image = Decode(data.data(format), limits);
        if (!image.isNull()) return image;
    }
    return QImage();
}

}  // namespace OfferedPictures
