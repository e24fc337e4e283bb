// Exif in WebP files: the RIFF "EXIF" chunk reaches the image properties (and the thumbnailer's
// orientation) as a JPEG's or TIFF's Exif does, wherever in the file the chunk lies; damaged
// containers lose only what the damage hides.
#include <gtest/gtest.h>

#include <QImageWriter>
#include <QtEndian>

#include "ExifBuilder.h"
#include "framework/Exceptions.h"
#include "platform/CFType.h"
#include "imaging/OSLibImages.h"
#include "imaging/Thumbnailer.h"
#include "imaging/ImageProperties.h"
#include "platform/exif/WebpChunks.h"
#include "support/Sandbox.h"

namespace {

using namespace ExifBuilder;

QByteArray exifTiff() {
    Tiff t;
    t.bigEndian = true;
    t.ifd0 = {Ascii(0x010F, "Maker"), Ascii(0x0110, "Model W"), Short(0x0112, 6)};
    t.exif = {Rational(0x829A, 1, 250), Ascii(0x9003, "2022:03:04 05:06:07")};
    return Build(t);
}

QImage picture(bool alpha) {
    QImage image = Quadrants(48, 32, Qt::red, Qt::green, Qt::blue, Qt::yellow);
    if (!alpha) return image;
    image = image.convertToFormat(QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgba(0, 0, 0, 0));
    return image;
}

class WebpProperties : public ::testing::Test, public Sandbox {
protected:
    void SetUp() override {
        if (!QImageWriter::supportedImageFormats().contains("webp")) GTEST_SKIP() << "no WebP writer";
    }
};

struct LayoutCase {
    const char* name;
    bool exifPrefix;
    bool alpha;
    QByteArray before;  // chunks between the image data and the Exif chunk
};

// Both Exif spellings, with and without alpha, after an odd-length chunk, and beyond the first
// megabyte of the file (past the head the properties read first).
TEST_F(WebpProperties, ExifChunkReachesTheProperties) {
    const std::vector<LayoutCase> cases = {
        {"plain", false, false, {}},
        {"Exif prefix", true, false, {}},
        {"alpha", true, true, {}},
        {"after an odd chunk", false, false, RiffChunk("XTRA", "abc")},
        {"past the head", true, false, RiffChunk("XTRA", QByteArray(1200 * 1024, 'x'))},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray webp = WebpWithExif(picture(c.alpha), exifTiff(), c.exifPrefix, c.before);
        ASSERT_FALSE(webp.isEmpty());
        const FolderItem file = MakeFile(QStringLiteral("p.webp"), webp);

        DictionaryPtr p = OSLib::GetImageSourceCopyProperties(file, true);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->Value("PixelWidth").DoubleValue(), 48.0);
        EXPECT_EQ(p->Value("PixelHeight").DoubleValue(), 32.0);
        EXPECT_EQ(p->Value("Orientation").DoubleValue(), 6.0);
        EXPECT_EQ(p->Value("HasAlpha").BooleanValue(), c.alpha);
        auto tiff = p->Value("{TIFF}").ObjectAs<Dictionary>();
        auto exif = p->Value("{Exif}").ObjectAs<Dictionary>();
        ASSERT_TRUE(tiff && exif);
        EXPECT_EQ(tiff->Value("Model").StringValue(), QStringLiteral("Model W"));
        EXPECT_EQ(exif->Value("DateTimeOriginal").StringValue(), QStringLiteral("2022:03:04 05:06:07"));

        // The whole file's bytes tell the same without a path.
        EXPECT_EQ(ImageProperties::ExifBlock(webp), exifTiff());
        CFDictionary* fromBytes = ImageProperties::CopyPropertiesFromHead(webp, QString());
        ASSERT_NE(fromBytes, nullptr);
        auto* orientation = dynamic_cast<CFNumber*>(fromBytes->Get(QStringLiteral("Orientation")));
        ASSERT_NE(orientation, nullptr);
        EXPECT_EQ(orientation->IntValue(), 6);
        OSLib::CFRelease(fromBytes);

        // The preview stands upright: orientation 6 turns 48 x 32 into 32 x 48.
        const QImage preview = Thumbnailer::Preview(file, 64, 64, false);
        EXPECT_EQ(preview.size(), QSize(32, 48));
    }
}

void putLe32(QByteArray& b, qsizetype at, uint32_t v) { qToLittleEndian(v, b.data() + at); }

struct WebpDamageCase {
    const char* name;
    std::function<QByteArray(const QByteArray&)> damage;
    bool sizeStays;  // the image reader still reads the size
};

// Each damage raises from the walk and leaves the Exif groups out; what the image reader still
// reads arrives.
TEST_F(WebpProperties, DamageLeavesExifOut) {
    const QByteArray good = WebpWithExif(picture(false), exifTiff(), true);
    ASSERT_FALSE(good.isEmpty());
    const qsizetype exifAt = good.lastIndexOf("EXIF");
    ASSERT_GT(exifAt, 12);
    const std::vector<WebpDamageCase> cases = {
        {"Exif chunk length past the end", [&](QByteArray b) { putLe32(b, exifAt + 4, uint32_t(b.size())); return b; }, true},
        {"chunk length near 4 GiB", [&](QByteArray b) { putLe32(b, exifAt + 4, 0xFFFFFFF9u); return b; }, true},
        {"first chunk length past the end", [](QByteArray b) { putLe32(b, 16, 0x7FFFFFF0u); return b; }, false},
        {"file cut inside the Exif chunk", [&](const QByteArray& b) { return b.left(exifAt + 20); }, true},
        {"header cut short", [](const QByteArray& b) { return b.left(16); }, false},
        {"chunk header cut short", [](const QByteArray& b) { return b.left(12 + 18 + 4); }, false},
    };
    for (const WebpDamageCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray bad = c.damage(good);
        EXPECT_THROW(ImageProperties::ExifBlock(bad), RuntimeException);
        EXPECT_THROW(WebpChunks::Scan(reinterpret_cast<const uint8_t*>(bad.constData()), size_t(bad.size())),
                     RuntimeException);
        const FolderItem file = MakeFile(QStringLiteral("bad.webp"), bad);
        DictionaryPtr p = OSLib::GetImageSourceCopyProperties(file, true);
        if (c.sizeStays) {
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(p->Value("PixelWidth").DoubleValue(), 48.0);
        }
        if (p) {
            EXPECT_FALSE(p->HasKey("Orientation"));
            EXPECT_FALSE(p->HasKey("{TIFF}"));
            EXPECT_FALSE(p->HasKey("{Exif}"));
        }
    }
}

// A RIFF size shorter than the file ends the walk there: a chunk beyond it is not the file's.
TEST_F(WebpProperties, ChunksPastTheRiffSizeAreIgnored) {
    QByteArray webp = WebpWithExif(picture(false), exifTiff(), false);
    ASSERT_FALSE(webp.isEmpty());
    const qsizetype exifAt = webp.lastIndexOf("EXIF");
    putLe32(webp, 4, uint32_t(exifAt - 8));
    EXPECT_TRUE(ImageProperties::ExifBlock(webp).isEmpty());
    const WebpChunks::Info info = WebpChunks::Scan(reinterpret_cast<const uint8_t*>(webp.constData()), size_t(webp.size()));
    EXPECT_EQ(info.width, 48);
    EXPECT_EQ(info.height, 32);
    EXPECT_EQ(info.exifLength, 0u);
}

}  // namespace
