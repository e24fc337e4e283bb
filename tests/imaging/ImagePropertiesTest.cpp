// The image properties against what the files hold: a CMYK TIFF written by ImageMagick (its
// directory after the pixels, past the first MiB), PNGs with their Exif after the image data or
// in a compressed text profile, and the arrays of the Exif groups.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QProcess>
#include <QtEndian>
#include <zlib.h>

#include "ExifBuilder.h"
#include "imaging/ImageProperties.h"
#include "imaging/OSLibImages.h"
#include "imaging/Thumbnailer.h"
#include "support/Sandbox.h"
#include "support/Sanitizers.h"

namespace {

using namespace ExifBuilder;

// Qt's writer puts no Exif in these files, so whatever the PNG test reads back comes from the
// chunk it inserts itself.
QByteArray Png(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The expected numbers of the PNG test come from here: orientation 6 in the first directory, and a
// one-element ISO array of 200 and an exposure of 1/3 in the Exif group. Change them together.
QByteArray Orientation6() {
    Tiff t;
    t.ifd0 = {Ascii(0x010F, "Maker"), Short(0x0112, 6)};
    t.exif = {Shorts(0x8827, {200}), Rational(0x829A, 1, 3)};
    return Build(t);
}

// ImageMagick's "Raw profile type exif": name, length, hex digits in lines of 72.
QByteArray RawProfile(const QByteArray& exif) {
    // The explicit length 6 keeps the two zero bytes, where a plain C string would end at the
    // first. The size written below counts this prefix too, so a 100-byte block is announced as "
    // 106".
    const QByteArray data = QByteArray("Exif\0\0", 6) + exif;
    QByteArray text = "\nexif\n" + QByteArray::number(data.size()).rightJustified(8, ' ') + "\n";
    const QByteArray hex = data.toHex();
    // Each line of 72 digits carries 36 bytes, and the last takes what is left: 106 bytes give 212
    // digits, in lines of 72, 72 and 68.
    for (qsizetype i = 0; i < hex.size(); i += 72) text += hex.mid(i, 72) + "\n";
    return text;
}

QByteArray Zlib(const QByteArray& data) {
    // compressBound gives the worst-case size, which compress2 needs as the room it may fill. It
    // then overwrites length with the bytes really written, and the resize drops the unused tail,
    // which would otherwise end up inside the chunk.
    uLongf length = compressBound(uLong(data.size()));
    QByteArray out(qsizetype(length), '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &length, reinterpret_cast<const Bytef*>(data.constData()), uLong(data.size()), 9);
    out.resize(qsizetype(length));
    return out;
}

class ImagePropertiesTest : public ::testing::Test, public Sandbox {
protected:
    DictionaryPtr Properties(const FolderItem& file) { return OSLib::GetImageSourceCopyProperties(file, true); }
};

TEST_F(ImagePropertiesTest, AnImageMagickCmykTiffReadsFromItsFirstDirectory) {
#if TAVRA_TEST_TSAN
    // ImageMagick runs through QProcess, whose child shares the test's memory until it runs the
    // program; the thread sanitizer loses the order of later threads after it. Checked in the
    // other builds.
    GTEST_SKIP() << "a tool started from the test: not run under the thread sanitizer";
#endif
    const QString path = Path("cmyk.tif");
    // Uncompressed, the four 8-bit channels take 1200 x 1000 x 4 = 4,800,000 bytes, which is what
    // pushes a directory written after them beyond the first MiB. Any nonzero result skips the
    // test, including the negative codes execute gives when the program cannot start.
    const int code = QProcess::execute(QStringLiteral("convert"),
                                       {"-size", "1200x1000", "xc:red", "-colorspace", "CMYK", "-depth", "8", "-compress", "None",
                                        "-orient", "RightTop", "-density", "300", "-units", "PixelsPerInch", path});
    if (code != 0) GTEST_SKIP() << "ImageMagick's convert is not installed";
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Bytes 4 to 7 of a TIFF header hold the offset of the first directory. The check proves the
    // file has the layout under test; with the directory near the start, the expectations below
    // would pass without exercising it.
    const QByteArray head = f.read(8);
    ASSERT_GT(qFromLittleEndian<quint32>(head.constData() + 4), 1024u * 1024u) << "the directory should follow the pixels";

    const DictionaryPtr p = Properties(FolderItem(path));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Value("ColorModel").StringValue(), QStringLiteral("CMYK"));
    EXPECT_EQ(p->Value("Depth").Int32Value(), 8);
    EXPECT_FALSE(p->Value("HasAlpha").BooleanValue());
    EXPECT_EQ(p->Value("Orientation").Int32Value(), 6);
    EXPECT_DOUBLE_EQ(p->Value("DPIWidth").DoubleValue(), 300.0);
    EXPECT_TRUE(p->HasKey("{TIFF}"));
}

TEST_F(ImagePropertiesTest, TiffAlphaAndGreyFromTheDirectory) {
    struct Case {
        std::vector<uint32_t> bits;
        uint32_t photometric;
        std::vector<uint32_t> extra;
        const char* model;
        int depth;
        bool alpha;
    };
    // Four samples alone do not make an alpha channel: the first and last rows differ only in the
    // extra sample's kind, 2 (unassociated alpha) against 0 (unspecified), and only the first
    // expects alpha. In the CMYK row the fifth sample is the alpha, of kind 1.
    const std::vector<Case> cases = {
        {{8, 8, 8, 8}, 2, {2}, "RGB", 8, true},
        {{16}, 1, {}, "Gray", 16, false},
        {{8, 8, 8, 8, 8}, 5, {1}, "CMYK", 8, true},
        {{8, 8, 8}, 8, {}, "Lab", 8, false},
        {{8, 8, 8, 8}, 2, {0}, "RGB", 8, false},
    };
    for (const Case& c : cases) {
        Tiff t;
        t.ifd0 = {Long(256, 4), Long(257, 4), Shorts(258, c.bits), Short(262, c.photometric)};
        // Tag 338 is the highest, so appending it keeps the entries in the rising order TIFF
        // requires of a directory.
        if (!c.extra.empty()) t.ifd0.push_back(Shorts(338, c.extra));
        // The bytes hold a directory and no pixels, so the answers must come from the tags alone.
        // The caller owns the returned dictionary and releases it at the end of the round.
        CFDictionary* raw = ImageProperties::CopyPropertiesFromHead(Build(t), QString());
        ASSERT_NE(raw, nullptr);
        auto* model = dynamic_cast<CFString*>(raw->Get(QStringLiteral("ColorModel")));
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(model->Text(), QLatin1String(c.model));
        EXPECT_EQ(dynamic_cast<CFNumber*>(raw->Get(QStringLiteral("Depth")))->IntValue(), c.depth);
        EXPECT_EQ(raw->Get(QStringLiteral("HasAlpha")) == kCFBooleanTrue(), c.alpha) << c.model;
        OSLib::CFRelease(raw);
    }
}

TEST_F(ImagePropertiesTest, PngExifAfterTheImageDataAndInTextProfiles) {
    const QByteArray png = Png(Quadrants(40, 20, Qt::red, Qt::green, Qt::blue, Qt::yellow));
    const QByteArray profile = RawProfile(Orientation6());
    // The lengths are spelled out because the literals contain zero bytes. Here 21 characters of
    // keyword, the separator and compression method 0 make 23. The iTXt header below has the same
    // 21, then the separator, compression flag 1, method 0 and two empty, zero-ended strings for
    // language and translated keyword: 26.
    const QByteArray zProfile = QByteArray("Raw profile type exif\0\0", 23) + Zlib(profile);
    const QByteArray iProfile = QByteArray("Raw profile type APP1\0\1\0\0\0", 26) + Zlib(profile);
    const std::vector<std::pair<const char*, QByteArray>> files = {
        {"exif-after-idat.png", PngBeforeEnd(png, PngChunk("eXIf", Orientation6()))},
        {"ztxt.png", PngBeforeEnd(png, PngChunk("zTXt", zProfile))},
        {"text.png", PngBeforeEnd(png, PngChunk("tEXt", QByteArray("Raw profile type exif\0", 22) + profile))},
        {"itxt.png", PngBeforeEnd(png, PngChunk("iTXt", iProfile))},
    };
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        const FolderItem file = MakeFile(QString::fromLatin1(name), bytes);
        const DictionaryPtr p = Properties(file);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->Value("Orientation").Int32Value(), 6);
        // The width stays that of the stored pixels: orientation 6 is reported but does not swap
        // 40 and 20.
        EXPECT_EQ(p->Value("PixelWidth").Int32Value(), 40);
        auto exif = p->Value("{Exif}").ObjectAs<Dictionary>();
        ASSERT_NE(exif, nullptr);
        // An array of the Exif group arrives as a Dictionary keyed by Integer index from 0, even
        // when it has a single element.
        auto iso = exif->Value("ISOSpeedRatings").ObjectAs<Dictionary>();
        ASSERT_NE(iso, nullptr);
        EXPECT_EQ(iso->Value(Variant(int32_t(0))).Int32Value(), 200);
        EXPECT_DOUBLE_EQ(exif->Value("ExposureTime").DoubleValue(), 1.0 / 3.0);
        // The thumbnail's Exif block is the same one, so previews turn too.
        EXPECT_FALSE(ImageProperties::ExifBlock(bytes).isEmpty());
    }
    // A profile that is no Exif, damaged hex, and a zlib bomb leave the groups out.
    const QByteArray bomb = QByteArray("Raw profile type exif\0\0", 23) + Zlib(QByteArray(20 * 1024 * 1024, '0'));
    // The first chunk announces 10 bytes but holds "zz", which is not hex; the last has an
    // ordinary keyword.
    for (const QByteArray& chunk : {PngChunk("tEXt", QByteArray("Raw profile type exif\0\nexif\n  10\nzz", 35)),
                                    PngChunk("zTXt", bomb), PngChunk("tEXt", QByteArray("Comment\0hello", 13))}) {
        const DictionaryPtr p = Properties(MakeFile("odd.png", PngBeforeEnd(png, chunk)));
        // Unusable metadata must cost only the Exif group: the properties still come back, with
        // the picture's own width.
        ASSERT_NE(p, nullptr);
        EXPECT_FALSE(p->HasKey("{Exif}"));
        EXPECT_EQ(p->Value("PixelWidth").Int32Value(), 40);
    }
}

}  // namespace
