/*
 * Makes the picture files that thumbnail tests read, as bytes in memory or written into a
 * temporary directory. Qt's writers produce the plain JPEG and PNG bytes, and ExifBuilder those
 * with an orientation or embedded thumbnail. Where the order of scans matters, libjpeg is driven
 * directly, and ScanOffset then finds where a given scan begins. Near compares colours with a
 * tolerance, as JPEG does not keep them exactly.
 */
#include "ThumbnailFiles.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>

#include <cstdio>
#include <vector>

#include <jpeglib.h>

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
    // Orientation 0 means no orientation entry at all, and a null thumbnail likewise leaves ifd1
    // empty.
    if (orientation != 0) tiff.ifd0 = {ExifBuilder::Short(0x0112, uint32_t(orientation))};
    if (!thumbnail.isNull()) {
        tiff.ifd1 = {ExifBuilder::Short(0x0103, 6)};
        tiff.thumbnail = ExifBuilder::Jpeg(thumbnail);
    }
    return ExifBuilder::JpegWithExif(image, ExifBuilder::Build(tiff));
}

QByteArray JpegWithScanScript(const QImage& image, ScanScript script) {
    auto scan = [](std::vector<int> components, int ss, int se) {
        // Zeroing leaves Ah and Al at 0, so each scan carries its coefficients at full precision,
        // with no refinement scans.
        jpeg_scan_info s{};
        s.comps_in_scan = int(components.size());
        for (size_t i = 0; i < components.size(); ++i) s.component_index[i] = components[i];
        s.Ss = ss;
        s.Se = se;
        return s;
    };
    std::vector<jpeg_scan_info> scans;
    switch (script) {
    case ScanScript::InterleavedDc:
        // Coefficient 0 is the DC value and 1 to 63 are the AC ones. A progressive AC scan may
        // hold one component only, hence three of them after the shared DC scan.
        scans = {scan({0, 1, 2}, 0, 0), scan({0}, 1, 63), scan({1}, 1, 63), scan({2}, 1, 63)};
        break;
    case ScanScript::DcPerComponent:
        scans = {scan({0}, 0, 0), scan({1}, 0, 0), scan({2}, 0, 0), scan({0}, 1, 63), scan({1}, 1, 63), scan({2}, 1, 63)};
        break;
    case ScanScript::SequentialPerComponent:
        scans = {scan({0}, 0, 63), scan({1}, 0, 63), scan({2}, 0, 63)};
        break;
    }
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr err{};
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    // A null buffer makes jpeg_mem_dest allocate one itself, which the caller must free.
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    jpeg_mem_dest(&cinfo, &out, &outSize);
    cinfo.image_width = JDIMENSION(rgb.width());
    cinfo.image_height = JDIMENSION(rgb.height());
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // Needs in_color_space set first, and clears any scan script, so the script is assigned after
    // it.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 90, TRUE);
    cinfo.scan_info = scans.data();
    cinfo.num_scans = int(scans.size());
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(rgb.constScanLine(int(cinfo.next_scanline)));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    const QByteArray bytes(reinterpret_cast<const char*>(out), qsizetype(outSize));
    std::free(out);
    return bytes;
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
        // FF DA marks a start of scan. Compressed data cannot contain it, as an FF there is
        // followed by a zero byte, but an embedded thumbnail's own scans would be counted.
        // Counting starts at 1.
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
    // The bound is strict: with 200 wanted and tolerance 10, 191 to 209 pass. Alpha is not
    // compared.
    return std::abs(qRed(got) - want.red()) < tolerance && std::abs(qGreen(got) - want.green()) < tolerance &&
           std::abs(qBlue(got) - want.blue()) < tolerance;
}

}  // namespace ThumbnailFiles
