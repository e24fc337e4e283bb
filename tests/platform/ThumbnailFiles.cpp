#include "ThumbnailFiles.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>

#include "ExifBuilder.h"

namespace ThumbnailFiles {

QImage QuadrantPicture(int width, int height) { return ExifBuilder::Quadrants(width, height, kA, kB, kC, kD); }

QByteArray JpegBytes(const QImage& image, bool progressive) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(90);
    writer.setProgressiveScanWrite(progressive);
    writer.write(image);
    return bytes;
}

QByteArray JpegWithExif(const QImage& image, int orientation, const QImage& thumbnail) {
    ExifBuilder::Tiff tiff;
    if (orientation != 0) tiff.ifd0 = {ExifBuilder::Short(0x0112, uint32_t(orientation))};
    if (!thumbnail.isNull()) {
        tiff.ifd1 = {ExifBuilder::Short(0x0103, 6)};
        tiff.thumbnail = ExifBuilder::Jpeg(thumbnail);
    }
    return ExifBuilder::JpegWithExif(image, ExifBuilder::Build(tiff));
}

QByteArray PngBytes(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

qsizetype ScanOffset(const QByteArray& jpeg, int n) {
    qsizetype at = 0;
    for (int found = 0;;) {
        at = jpeg.indexOf(QByteArray("\xFF\xDA", 2), at);
        if (at < 0) return -1;
        if (++found == n) return at;
        at += 2;
    }
}

FolderItem Write(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) f.write(bytes);
    return FolderItem(path);
}

bool Near(QRgb got, const QColor& want, int tolerance) {
    return std::abs(qRed(got) - want.red()) < tolerance && std::abs(qGreen(got) - want.green()) < tolerance &&
           std::abs(qBlue(got) - want.blue()) < tolerance;
}

}  // namespace ThumbnailFiles
