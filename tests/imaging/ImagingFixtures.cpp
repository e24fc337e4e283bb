/*
 * Makes the pictures the imaging tests decode, and the yardsticks to compare the results with. One
 * four-colour drawing is the source: it is encoded in memory as JPEG, WebP or whatever Qt writes,
 * while a few files are read from the fixtures folder, and Pictures() gathers them all with the
 * properties expected of each. For the orientations the drawing is first turned the way a camera
 * would store it, then encoded, then tagged. StoredFor() and Reference() must stay exact inverses,
 * so a change to one orientation belongs in both. Failed encodings and missing files come back as
 * empty bytes, not as errors.
 */
#include "ImagingFixtures.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QTransform>

#include <cstdio>
#include <vector>

#include <jpeglib.h>
#include <webp/encode.h>

namespace imagingfixtures {

QImage Quadrants(bool withAlpha) {
    QImage image(kWidth, kHeight, QImage::Format_ARGB32);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            // The index counts 0 top left, 1 top right, 2 bottom left, 3 bottom right; the middle
            // row and column belong to the lower and right halves. With alpha, just the top right
            // quadrant turns half transparent.
            const int q = (y >= kHeight / 2 ? 2 : 0) + (x >= kWidth / 2 ? 1 : 0);
            QRgb c = kQuadrants[q];
            if (withAlpha && q == 1) c = qRgba(qRed(c), qGreen(c), qBlue(c), 128);
            image.setPixel(x, y, c);
        }
    return image;
}

// Uses libjpeg directly to choose the colour space, the scan layout and the restart markers. The
// standard error handler ends the process on a fatal error, so there is no failure to return.
QByteArray Jpeg(const QImage& source, JpegKind kind, int quality) {
    const QImage image = source.convertToFormat(QImage::Format_RGB888);
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // Starting from a null buffer makes libjpeg allocate one and enlarge it as needed. out and
    // size are final only after jpeg_finish_compress, and the buffer is then the caller's to free.
    jpeg_mem_dest(&cinfo, &out, &size);
    cinfo.image_width = JDIMENSION(image.width());
    cinfo.image_height = JDIMENSION(image.height());
    cinfo.input_components = kind == JpegKind::Grey ? 1 : kind == JpegKind::Cmyk ? 4 : 3;
    cinfo.in_color_space = kind == JpegKind::Grey ? JCS_GRAYSCALE : kind == JpegKind::Cmyk ? JCS_CMYK : JCS_RGB;
    // The defaults depend on in_color_space, so that is set before; they also reset the other
    // parameters, so quality, progression and restart interval have to come after.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    if (kind == JpegKind::Progressive) jpeg_simple_progression(&cinfo);
    // Puts a restart marker after each row of blocks.
    if (kind == JpegKind::Restart) cinfo.restart_in_rows = 1;
    if (kind == JpegKind::Cmyk) cinfo.write_Adobe_marker = TRUE;
    jpeg_start_compress(&cinfo, TRUE);
    // Four bytes a pixel is the widest layout, CMYK; grey and RGB use the front of the row.
    std::vector<uint8_t> row(size_t(image.width()) * 4);
    // jpeg_write_scanlines advances next_scanline, which is what ends the loop.
    while (cinfo.next_scanline < cinfo.image_height) {
        const uchar* src = image.constScanLine(int(cinfo.next_scanline));
        for (int x = 0; x < image.width(); ++x) {
            const int r = src[3 * x], g = src[3 * x + 1], b = src[3 * x + 2];
            if (kind == JpegKind::Grey) {
                row[size_t(x)] = uint8_t(qGray(r, g, b));
            } else if (kind == JpegKind::Cmyk) {
                // Adobe's inverted CMYK, as Photoshop writes it (no black: K = 0).
                row[size_t(4 * x)] = uint8_t(r);
                row[size_t(4 * x + 1)] = uint8_t(g);
                row[size_t(4 * x + 2)] = uint8_t(b);
                // Inverted means 255 is no ink. Pure red (255, 0, 0) is stored as 255, 0, 0, 255:
                // no cyan, full magenta, full yellow, no black.
                row[size_t(4 * x + 3)] = 255;
            } else {
                row[size_t(3 * x)] = uint8_t(r), row[size_t(3 * x + 1)] = uint8_t(g), row[size_t(3 * x + 2)] = uint8_t(b);
            }
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // Copies the bytes, so the library's buffer can be freed right after.
    QByteArray bytes(reinterpret_cast<const char*>(out), qsizetype(size));
    std::free(out);
    return bytes;
}

namespace {

// Low byte first, to match the "II" header: 0x0112 becomes 12 01.
void FixturePut16(QByteArray& out, uint16_t v) {
    out.append(char(v & 0xFF));
    out.append(char(v >> 8));
}
void FixturePut32(QByteArray& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.append(char((v >> (8 * i)) & 0xFF));
}

// The length is big-endian, unlike the TIFF data inside, and counts its own two bytes but not the
// marker. The Exif block built below is 6 + 26 bytes, so its length reads 34. A payload can be
// 65533 bytes at most.
QByteArray FixtureSegment(uint8_t marker, const QByteArray& payload) {
    QByteArray s;
    s.append(char(0xFF)).append(char(marker));
    s.append(char((payload.size() + 2) >> 8)).append(char((payload.size() + 2) & 0xFF));
    return s + payload;
}

}  // namespace

QByteArray WithExif(const QByteArray& jpeg, int orientation, const QByteArray& icc) {
    QByteArray tiff("II*\0", 4);
    // The directory follows at offset 8 with a single entry: tag 0x0112, type 3 (a 16-bit number),
    // count 1.
    FixturePut32(tiff, 8);
    FixturePut16(tiff, 1);
    FixturePut16(tiff, 0x0112);
    FixturePut16(tiff, 3);
    FixturePut32(tiff, 1);
    FixturePut16(tiff, uint16_t(orientation));
    // The value field is always four bytes, so the 16-bit orientation is padded with two; the
    // 32-bit zero after it says that no further directory follows.
    FixturePut16(tiff, 0);
    FixturePut32(tiff, 0);
    QByteArray segments = FixtureSegment(0xE1, QByteArray("Exif\0\0", 6) + tiff);
    // The two single bytes say part 1 of 1, so the whole profile has to fit in one segment.
    if (!icc.isEmpty()) segments += FixtureSegment(0xE2, QByteArray("ICC_PROFILE\0", 12) + char(1) + char(1) + icc);
    // The first two bytes are the start-of-image marker, which must stay in front; the new
    // segments go between it and the rest.
    return jpeg.left(2) + segments + jpeg.mid(2);
}

QImage StoredFor(const QImage& upright, int orientation) {
    // The inverse of each orientation's turn.
    switch (orientation) {
    case 2: return upright.mirrored(true, false);
    case 3: return upright.mirrored(true, true);
    case 4: return upright.mirrored(false, true);
    // Reference() turns by 90 and then mirrors, so the inverse mirrors first and then turns by
    // 270. Cases 2 to 4 undo themselves, and cases 5 to 8 swap width and height.
    case 5: return upright.mirrored(true, false).transformed(QTransform().rotate(270));
    case 6: return upright.transformed(QTransform().rotate(270));
    case 7: return upright.mirrored(false, true).transformed(QTransform().rotate(270));
    case 8: return upright.transformed(QTransform().rotate(90));
    default: return upright;
    }
}

QByteArray Webp(const QImage& source, bool lossless) {
    const QImage image = source.convertToFormat(QImage::Format_RGBA8888);
    uint8_t* out = nullptr;
    // The encoder allocates out, which is why WebPFree releases it. On failure the size is 0 and
    // the result is empty. The lossless call takes no quality; the lossy one uses 90.
    size_t size = lossless ? WebPEncodeLosslessRGBA(image.constBits(), image.width(), image.height(),
                                                    int(image.bytesPerLine()), &out)
                           : WebPEncodeRGBA(image.constBits(), image.width(), image.height(), int(image.bytesPerLine()),
                                            90, &out);
    QByteArray bytes(reinterpret_cast<const char*>(out), qsizetype(size));
    WebPFree(out);
    return bytes;
}

QByteArray Encoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (!writer.write(image)) return QByteArray();
    return bytes;
}

QByteArray Fixture(const char* name) {
    QFile f(QStringLiteral(TAVRA_SOURCE_DIR "/tests/imaging/fixtures/") + QLatin1String(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

std::vector<Case> Pictures() {
    using CM = Imaging::ColorModel;
    const QImage q = Quadrants();
    const QSize s(kWidth, kHeight);
    // Sixteen bits a channel in memory make Qt write a 16-bit PNG.
    QImage deep = Quadrants(true).convertToFormat(QImage::Format_RGBA64);
    // Quadrants() gives a format with an alpha channel even when opaque, so the TIFF and BMP cases
    // convert to RGB32 first and expect no alpha.
    std::vector<Case> cases = {
        {"Baseline", Jpeg(q, JpegKind::Baseline), ImageFormat::Jpeg, s, 1, CM::Rgb, false, 1, true},
        {"Progressive", Jpeg(q, JpegKind::Progressive), ImageFormat::Jpeg, s, 1, CM::Rgb, false, 1, true},
        {"RestartMarkers", Jpeg(q, JpegKind::Restart), ImageFormat::Jpeg, s, 1, CM::Rgb, false, 1, true},
        {"Grey", Jpeg(q, JpegKind::Grey), ImageFormat::Jpeg, s, 1, CM::Gray, false, 1, true},
        {"CmykJpeg", Jpeg(q, JpegKind::Cmyk), ImageFormat::Jpeg, s, 1, CM::Cmyk, false, 1, true},
        {"PngAlpha", Encoded(Quadrants(true), "png"), ImageFormat::Png, s, 1, CM::Rgb, true, 1, true},
        {"Png16", Encoded(deep, "png"), ImageFormat::Png, s, 1, CM::Rgb, true, 1, true},
        {"TiffRgb", Encoded(q.convertToFormat(QImage::Format_RGB32), "tiff"), ImageFormat::Tiff, s, 1, CM::Rgb, false, 1, true},
        {"TiffCmyk", Fixture("quad-cmyk.tif"), ImageFormat::Tiff, s, 1, CM::Cmyk, false, 1, true},
        {"WebpLossy", Webp(q, false), ImageFormat::Webp, s, 1, CM::Rgb, false, 1, true},
        {"WebpLosslessAlpha", Webp(Quadrants(true), true), ImageFormat::Webp, s, 1, CM::Rgb, true, 1, true},
        {"Gif", Fixture("quad.gif"), ImageFormat::Gif, s, 1, CM::Indexed, false, 2, true},
        {"Bmp", Encoded(q.convertToFormat(QImage::Format_RGB32), "bmp"), ImageFormat::Bmp, s, 1, CM::Rgb, false, 1, true},
    };
    static const char* const kOriented[] = {"Orientation1", "Orientation2", "Orientation3", "Orientation4",
                                            "Orientation5", "Orientation6", "Orientation7", "Orientation8"};
    for (int o = 1; o <= 8; ++o) {
        const QImage stored = StoredFor(q, o);
        // The size expected is the stored one, before any turn, so orientations 5 to 8 have width
        // and height exchanged.
        cases.push_back({kOriented[o - 1], WithExif(Jpeg(stored, JpegKind::Baseline), o), ImageFormat::Jpeg,
                         stored.size(), o, CM::Rgb, false, 1, true});
    }
    return cases;
}

Mean MeanOf(const QImage& source) {
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    Mean m;
    double n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            const double a = qAlpha(p) / 255.0;
            // Lays the pixel over white before averaging, so transparent pictures compare with
            // flattened ones: black at alpha 128 counts as 127.
            m.r += qRed(p) * a + 255 * (1 - a);
            m.g += qGreen(p) * a + 255 * (1 - a);
            m.b += qBlue(p) * a + 255 * (1 - a);
            ++n;
        }
    // An empty picture skips the division by zero.
    if (n > 0) m.r /= n, m.g /= n, m.b /= n;
    return m;
}

QImage Reference(const QByteArray& bytes, int orientation) {
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Qt must not apply a file's orientation itself, or the switch below would turn the picture
    // twice.
    reader.setAutoTransform(false);
    QImage image = reader.read().convertToFormat(QImage::Format_ARGB32);
    switch (orientation) {
    case 2: return image.mirrored(true, false);
    case 3: return image.mirrored(true, true);
    case 4: return image.mirrored(false, true);
    case 5: return image.transformed(QTransform().rotate(90)).mirrored(true, false);
    case 6: return image.transformed(QTransform().rotate(90));
    case 7: return image.transformed(QTransform().rotate(90)).mirrored(false, true);
    case 8: return image.transformed(QTransform().rotate(270));
    default: return image;
    }
}

}  // namespace imagingfixtures
