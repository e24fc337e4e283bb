// Every format the table leaves to Qt's readers (and the JPEG colour spaces libjpeg-turbo does
// not convert for us): the file's bytes read once, a reader over them told the format the table
// found (no probing of every plug-in), scaled while reading where the reader can (reduced
// pictures), into a pooled buffer where its format is a 32-bit one (full pictures); a full picture
// of 16 bits a component also kept at its depth where the request asks (keepDeep).
#include <QBuffer>
#include <QImageReader>

#include <algorithm>
#include <cmath>
#include <limits>

#include "framework/DecoderWarnings.h"
#include "imaging/ImagingParts.h"
#include "imaging/PixelOps.h"

namespace {

// The pixels a reader gave at more than 8 bits a component in one of the deep forms a picture
// keeps (RGBA64 with straight alpha, RGBX64, Grayscale16); null for pixels of 8 bits.
QImage DeepForm(const QImage& image) {
    switch (image.format()) {
    case QImage::Format_RGBA64:
    case QImage::Format_RGBX64:
    case QImage::Format_Grayscale16: return image;
    default: break;
    }
    if (image.depth() <= 32) return QImage();
    return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_RGBA64 : QImage::Format_RGBX64);
}

}  // namespace

namespace ImagingParts {

Imaging::Decoded DecodeWithQt(const Input& input, Head& head, const Imaging::HeaderInfo& header,
                              const Imaging::Request& request, const DecodeLimits& limits, bool reduced,
                              QSize storedTarget) {
    using Imaging::Status;
    Imaging::Decoded out;
    out.header = header;
    out.via = Imaging::Via::QtReader;
    if (!head.ReadAll() || !head.Whole()) {
        out.status = Status::Missing;
        return out;
    }
    // Data Qt's reader would fail on is refused here, told to the decoder log instead of the
    // terminal.
    const QString refused = RefusedByStructure(header.format, head.Data(), head.Used());
    if (!refused.isEmpty()) {
        DecoderWarnings::Tell(refused);
        out.status = Status::Damaged;
        return out;
    }
    if (header.format == ImageFormat::Tiff || header.format == ImageFormat::Other) RouteTiffMessages();
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(head.Data()), qsizetype(head.Used()));
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::ReadOnly)) {
        out.status = Status::NoMemory;
        return out;
    }
    const char* name = FormatTable::RowOf(header.format).name;
    QImageReader reader(&buffer, QByteArray(name));
    reader.setAutoTransform(false);
    // A format the table knows needs no probing: asking every plug-in whether it reads the format
    // loads all of them, some 20 libraries, at the first picture Qt reads.
    if (*name) reader.setAutoDetectImageFormat(false);
    if (!reader.canRead()) {
        out.status = header.format == ImageFormat::Other ? Status::NotPicture : Status::Damaged;
        return out;
    }
    const QSize declared = reader.size();
    if (declared.isValid() && !limits.Allows(declared.width(), declared.height())) {
        out.status = Status::OverBudget;
        return out;
    }
    // Qt's own limit would refuse large pictures within the budget; Qt may decode into up to 8
    // bytes a pixel.
    const double limitMb = std::ceil(double(limits.maxPixels) * 8 / (1024.0 * 1024.0));
    reader.setAllocationLimit(int(std::min(limitMb, double(std::numeric_limits<int>::max()))));
    // Readers that cannot scale while reading would scale with Qt's thread pool: those are scaled
    // after the read instead. So is a palette PNG with transparency: Qt's scaled PNG read keeps
    // the palette and loses the partial alpha of its entries.
    const bool paletteAlpha = header.format == ImageFormat::Png && header.colorModel == Imaging::ColorModel::Indexed && header.alpha;
    if (reduced && declared.isValid() && !storedTarget.isEmpty() && storedTarget != declared && !paletteAlpha &&
        reader.supportsOption(QImageIOHandler::ScaledSize))
        reader.setScaledSize(storedTarget);
    QImage image;
    const QImage::Format format = reader.imageFormat();
    if (!reduced && request.pooled && declared.isValid() &&
        (format == QImage::Format_RGB32 || format == QImage::Format_ARGB32))
        image = PixelPool::Take(declared, format);
    if (limits.Canceled()) {
        out.status = Status::Canceled;
        return out;
    }
    if (!reader.read(&image) || image.isNull()) {
        out.status = Status::Damaged;
        return out;
    }
    if (!limits.Allows(image.width(), image.height()) && !(reduced && !storedTarget.isEmpty())) {
        out.status = Status::OverBudget;
        return out;
    }
    if (limits.Canceled()) {
        out.status = Status::Canceled;
        return out;
    }
    // A reader may fill what a cut-short file did not give (Qt's GIF reader leaves it blank, its
    // JPEG reader grey) and still answer a picture.
    out.partial = DataEndsEarly(header.format, head.Data(), head.Used());
    // A deep picture's own pixels where asked, upright like the picture, which is made of the
    // same pixels.
    if (!reduced && request.keepDeep) {
        if (QImage deep = DeepForm(image); !deep.isNull()) {
            out.deep = PixelOps::UprightDeep(deep, header.orientation);
            image = std::move(deep);
        }
    }
    out.image = Finish(std::move(image), header, request, reduced, storedTarget);
    out.status = out.image.isNull() ? Status::NoMemory : Status::Ok;
    return out;
}

}  // namespace ImagingParts
