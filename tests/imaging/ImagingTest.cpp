// Imaging's pure functions over the fixture set (ImagingFixtures.h), one table per function:
// Header tells format, stored size, orientation, colour model, alpha and frames; Reduced and Full
// give the upright picture whose mean colour is within 2 levels of Qt's reader's; Metadata hands
// the Exif and ICC blocks back as written; damaged files, the budget and the cancel flag give
// their own answers; a 16-bit file gives its deep pixels where asked.
#include <QBuffer>
#include <QColorSpace>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <string>

#include "ImagingFixtures.h"
#include "framework/FolderItem.h"
#include "imaging/Imaging.h"
#include "imaging/PixelPool.h"
#include "platform/ContainerMetadata.h"

namespace imagingtest {

using namespace imagingfixtures;
using Imaging::Status;

class ImagingTable : public ::testing::TestWithParam<Case> {
protected:
    static void SetUpTestSuite() { s_dir = new QTemporaryDir; }
    static void TearDownTestSuite() {
        delete s_dir;
        s_dir = nullptr;
    }
    // The case's bytes as a file (read from the file and from memory alike).
    FolderItem File(const Case& c) const {
        const QString path = s_dir->filePath(QString::fromLatin1(c.name) + QStringLiteral(".pic"));
        QFile f(path);
        if (!f.exists() && f.open(QIODevice::WriteOnly)) f.write(c.bytes);
        return FolderItem(path);
    }
    static QTemporaryDir* s_dir;
};
QTemporaryDir* ImagingTable::s_dir = nullptr;

void ExpectMeanNear(const QImage& image, const QImage& reference, const char* what) {
    const Mean a = MeanOf(image), b = MeanOf(reference);
    EXPECT_NEAR(a.r, b.r, 2.0) << what;
    EXPECT_NEAR(a.g, b.g, 2.0) << what;
    EXPECT_NEAR(a.b, b.b, 2.0) << what;
}

// The upright picture's top left corner holds the top left quadrant's colour (orientation applied).
void ExpectTopLeft(const QImage& image, const QImage& reference, const char* what) {
    const QRgb a = image.pixel(2, 2), b = reference.pixel(2 * reference.width() / image.width(), 2 * reference.height() / image.height());
    EXPECT_NEAR(qRed(a), qRed(b), 24) << what;
    EXPECT_NEAR(qGreen(a), qGreen(b), 24) << what;
    EXPECT_NEAR(qBlue(a), qBlue(b), 24) << what;
}

TEST_P(ImagingTable, Header) {
    const Case& c = GetParam();
    ASSERT_FALSE(c.bytes.isEmpty()) << "fixture missing";
    for (const Imaging::HeaderInfo& h : {Imaging::Header(File(c), DecodeLimits{}), Imaging::Header(c.bytes, DecodeLimits{})}) {
        ASSERT_EQ(h.status, Status::Ok);
        EXPECT_EQ(h.format, c.format);
        EXPECT_EQ(h.stored, c.stored);
        EXPECT_EQ(h.orientation, c.orientation);
        EXPECT_EQ(h.size, c.orientation >= 5 ? c.stored.transposed() : c.stored);
        EXPECT_EQ(h.colorModel, c.colorModel);
        EXPECT_EQ(h.alpha, c.alpha);
        EXPECT_EQ(h.frames, c.frames);
        EXPECT_EQ(h.fileSize, c.bytes.size());
        if (c.orientation != 1) {
            EXPECT_TRUE(h.exif.Found());
        }
    }
}

TEST_P(ImagingTable, Reduced) {
    const Case& c = GetParam();
    const QImage reference = Reference(c.bytes, c.orientation);
    ASSERT_FALSE(reference.isNull());
    Imaging::Request request;
    request.box = QSize(32, 32);
    const Imaging::Decoded d = Imaging::Reduced(File(c), request, DecodeLimits{});
    ASSERT_EQ(d.status, Status::Ok);
    EXPECT_FALSE(d.partial);
    EXPECT_EQ(d.image.format(), QImage::Format_ARGB32_Premultiplied);
    const QSize fit = Imaging::FitSize(reference.size(), 32, 32, false);
    EXPECT_EQ(d.fitted, fit);
    // At least the fit, never more than the whole picture, upright.
    EXPECT_GE(d.image.width(), fit.width());
    EXPECT_GE(d.image.height(), fit.height());
    EXPECT_LE(d.image.width(), reference.width());
    EXPECT_EQ(d.image.width() * reference.height(), d.image.height() * reference.width());
    ExpectMeanNear(d.image, reference, "reduced");
    ExpectTopLeft(d.image, reference, "reduced");

    request.scaleToFit = true;
    request.pixels = Imaging::Pixels::OpaqueOnWhite;
    const Imaging::Decoded fitted = Imaging::Reduced(c.bytes, request, DecodeLimits{});
    ASSERT_EQ(fitted.status, Status::Ok);
    EXPECT_EQ(fitted.image.size(), fit);
    EXPECT_EQ(fitted.image.format(), QImage::Format_ARGB32);
    ExpectMeanNear(fitted.image, reference, "fitted");
}

TEST_P(ImagingTable, Full) {
    const Case& c = GetParam();
    const QImage reference = Reference(c.bytes, c.orientation);
    ASSERT_FALSE(reference.isNull());
    struct Form {
        Imaging::Pixels pixels;
        QImage::Format format;
    };
    for (const Form& f : {Form{Imaging::Pixels::Premultiplied, QImage::Format_ARGB32_Premultiplied},
                          Form{Imaging::Pixels::OpaqueOnWhite, QImage::Format_ARGB32},
                          Form{Imaging::Pixels::Straight, QImage::Format_ARGB32}}) {
        Imaging::Request request;
        request.pixels = f.pixels;
        const Imaging::Decoded d = Imaging::Full(File(c), request, DecodeLimits{});
        ASSERT_EQ(d.status, Status::Ok);
        EXPECT_FALSE(d.partial);
        EXPECT_EQ(d.image.format(), f.format);
        EXPECT_EQ(d.image.size(), reference.size());
        ExpectMeanNear(d.image, reference, "full");
        ExpectTopLeft(d.image, reference, "full");
        if (f.pixels == Imaging::Pixels::OpaqueOnWhite) {
            EXPECT_FALSE(d.image.convertToFormat(QImage::Format_ARGB32).pixel(48, 10) >> 24 != 0xFF);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ImagingTable, ::testing::ValuesIn(Pictures()),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Damage, budget and cancels.

// The peak of the process's address space (VmPeak), in KiB: a decode that mapped or allocated a
// declared size of 40 GB would raise it, whether or not it touched the memory.
int64_t PeakKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmPeak:", 0) == 0) return std::stoll(line.substr(7));
    return -1;
}

// A JPEG whose frame header declares width x height (the picture's data stays small).
QByteArray DeclaringJpeg(int width, int height) {
    QByteArray jpeg = Jpeg(Quadrants(), JpegKind::Baseline);
    const qsizetype sof = jpeg.indexOf(QByteArray("\xFF\xC0", 2));
    jpeg[sof + 5] = char(height >> 8), jpeg[sof + 6] = char(height & 0xFF);
    jpeg[sof + 7] = char(width >> 8), jpeg[sof + 8] = char(width & 0xFF);
    return jpeg;
}

QByteArray DeclaringPng(uint32_t width, uint32_t height) {
    QByteArray png = Encoded(Quadrants(), "png");
    for (int i = 0; i < 4; ++i) {
        png[16 + i] = char(width >> (24 - 8 * i));
        png[20 + i] = char(height >> (24 - 8 * i));
    }
    return png;
}

struct DamageCase {
    const char* name;
    QByteArray bytes;
    Status header;
    Status full;
    bool partial;
};

TEST(ImagingDamage, EachFunctionAnswersDamageAndTheBudget) {
    const QByteArray baseline = Jpeg(Quadrants(), JpegKind::Baseline);
    // Cut halfway through its one scan (the tables before it are most of so small a file).
    const qsizetype scan = baseline.indexOf(QByteArray("\xFF\xDA", 2));
    const std::vector<DamageCase> cases = {
        {"TruncatedBaseline", baseline.left(scan + (baseline.size() - scan) / 2), Status::Ok, Status::Ok, true},
        {"ZeroBytes", QByteArray(), Status::NotPicture, Status::NotPicture, false},
        {"TextNamedJpg", QByteArray("not a picture at all\n").repeated(20), Status::NotPicture, Status::NotPicture, false},
        {"JpegMarkersThenJunk", QByteArray("\xFF\xD8\xFF\xE0", 4) + QByteArray(500, 'Z'), Status::Damaged,
         Status::Damaged, false},
        {"Declared65000SquaredJpeg", DeclaringJpeg(65000, 65000), Status::OverBudget,
         Status::OverBudget, false},
        {"Declared100000SquaredPng", DeclaringPng(100000, 100000), Status::OverBudget, Status::OverBudget, false},
        {"TruncatedPng", Encoded(Quadrants(), "png").left(60), Status::Ok, Status::Damaged, false},
    };
    QTemporaryDir dir;
    for (const DamageCase& c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name) + QStringLiteral(".jpg"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        f.close();
        const FolderItem file(path);
        const int64_t peakBefore = PeakKiB();
        const int poolBefore = PixelPool::FreeCount();
        EXPECT_EQ(Imaging::Header(file, DecodeLimits{}).status, c.header) << c.name;
        const Imaging::Decoded full = Imaging::Full(file, Imaging::Request{}, DecodeLimits{});
        EXPECT_EQ(full.status, c.full) << c.name;
        EXPECT_EQ(full.partial, c.partial) << c.name;
        const Imaging::Decoded reduced = Imaging::Reduced(file, Imaging::Request{QSize(16, 16)}, DecodeLimits{});
        if (c.full != Status::Ok && c.header != Status::Ok) {
            EXPECT_EQ(reduced.status, c.full) << c.name;
        }
        // Nothing of the declared size was mapped or allocated (a 40 GB picture would show).
        EXPECT_LT(PeakKiB() - peakBefore, 256 * 1024) << c.name;
        EXPECT_EQ(PixelPool::FreeCount(), poolBefore) << c.name;
        if (c.partial) {
            // What was decoded, the rest grey.
            ASSERT_EQ(full.image.size(), QSize(kWidth, kHeight)) << c.name;
            ExpectTopLeft(full.image, Quadrants(), c.name);
            const QRgb bottom = full.image.pixel(kWidth - 2, kHeight - 2);
            EXPECT_NEAR(qRed(bottom), 128, 8) << c.name;
            EXPECT_NEAR(qGreen(bottom), 128, 8) << c.name;
            EXPECT_NEAR(qBlue(bottom), 128, 8) << c.name;
            EXPECT_TRUE(reduced.partial) << c.name;
        }
    }
    // The 100,000 x 100,000 PNG is refused by the default budget and any smaller one.
    EXPECT_EQ(Imaging::Header(DeclaringPng(100000, 100000), DecodeLimits{}).size, QSize(100000, 100000));
}

TEST(ImagingLimits, ACanceledFlagStopsEveryDecodeAndTheBudgetIsTheCallers) {
    const QByteArray progressive = Jpeg(Quadrants(), JpegKind::Progressive);
    const QByteArray webp = Webp(Quadrants(), false);
    const QByteArray png = Encoded(Quadrants(), "png");
    std::atomic<bool> cancel{true};
    for (const QByteArray& bytes : {progressive, webp, png}) {
        EXPECT_EQ(Imaging::Full(bytes, Imaging::Request{}, DecodeLimits{DecodeLimits::kDefaultMaxPixels, &cancel}).status,
                  Status::Canceled);
        EXPECT_EQ(Imaging::Reduced(bytes, Imaging::Request{QSize(8, 8)}, DecodeLimits{DecodeLimits::kDefaultMaxPixels, &cancel})
                      .status,
                  Status::Canceled);
        // A budget one pixel short of the picture refuses it; the picture's own size passes.
        EXPECT_EQ(Imaging::Full(bytes, Imaging::Request{}, DecodeLimits{kWidth * kHeight - 1, nullptr}).status,
                  Status::OverBudget);
        EXPECT_EQ(Imaging::Full(bytes, Imaging::Request{}, DecodeLimits{kWidth * kHeight, nullptr}).status, Status::Ok);
    }
}

TEST(ImagingMetadata, ExifAndIccBlocksComeBackAsWritten) {
    const QByteArray icc = QByteArray("an ICC profile of our own ").repeated(12);
    const QByteArray jpeg = WithExif(Jpeg(Quadrants(), JpegKind::Baseline), 6, icc);
    const Imaging::MetadataBlocks m = Imaging::Metadata(jpeg);
    ASSERT_EQ(m.status, Status::Ok);
    EXPECT_EQ(m.icc, icc);
    ASSERT_TRUE(m.exif.startsWith(QByteArray("II*\0", 4)));
    const Imaging::HeaderInfo h = Imaging::Header(jpeg, DecodeLimits{});
    EXPECT_EQ(m.exif.size(), h.exif.length);
    EXPECT_EQ(jpeg.mid(h.exif.offset, h.exif.length), m.exif);
    EXPECT_EQ(h.icc.length, icc.size());

    // A PNG's profile (compressed in its iCCP chunk) comes back whole.
    QImage tagged = Quadrants();
    tagged.setColorSpace(QColorSpace(QColorSpace::DisplayP3));
    const QByteArray png = Encoded(tagged, "png");
    EXPECT_EQ(Imaging::Metadata(png).icc, QColorSpace(QColorSpace::DisplayP3).iccProfile());
    EXPECT_TRUE(Imaging::Metadata(Encoded(Quadrants(), "bmp")).icc.isEmpty());
    EXPECT_EQ(Imaging::Metadata(QByteArray("no picture")).status, Status::NotPicture);
}


// A little-endian Exif block of one entry: the orientation.
QByteArray DeepOrientationExif(int orientation) {
    QByteArray tiff("II*\0\x08\0\0\0\x01\0\x12\x01\x03\0\x01\0\0\0", 18);
    tiff += char(orientation);
    tiff += QByteArray(7, '\0');  // the value's padding, no next directory
    return tiff;
}

// 16-bit components no 8-bit value gives, the right half partly transparent.
QImage DeepPixels() {
    QImage image(kWidth, kHeight, QImage::Format_RGBA64);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            image.setPixelColor(x, y, QColor::fromRgba64(uint16_t(1000 * x + 7), uint16_t(1200 * y + 13), 40001,
                                                         x < kWidth / 2 ? 65535 : uint16_t(30000 + 11 * y)));
    return image;
}

// Whether two images of one format hold the same pixels (their colour spaces aside).
bool SamePixels(const QImage& a, const QImage& b) {
    if (a.size() != b.size() || a.format() != b.format()) return false;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixelColor(x, y).rgba64() != b.pixelColor(x, y).rgba64()) return false;
    return true;
}

// A 16-bit file read whole with keepDeep gives its pixels at their depth from the one decode that
// makes the 8-bit picture: upright as it is under every orientation, straight alpha, the 8-bit
// picture made of them; without the flag, for an 8-bit file and for a reduced decode, none.
TEST(ImagingDeep, FullGivesTheDeepPixelsTheEightBitPictureIsMadeOf) {
    const QImage upright = DeepPixels();
    Imaging::Request deep;
    deep.pixels = Imaging::Pixels::Straight;
    deep.keepDeep = true;
    for (int o = 1; o <= 8; ++o) {
        SCOPED_TRACE("orientation " + std::to_string(o));
        const QByteArray png =
            ContainerMetadata::PngWithChunk(Encoded(StoredFor(upright, o), "png"), "eXIf", DeepOrientationExif(o));
        const Imaging::Decoded d = Imaging::Full(png, deep, DecodeLimits{});
        ASSERT_EQ(d.status, Status::Ok);
        EXPECT_EQ(d.header.orientation, o);
        ASSERT_EQ(d.deep.format(), QImage::Format_RGBA64);
        EXPECT_TRUE(SamePixels(d.deep, upright));
        EXPECT_EQ(d.image.format(), QImage::Format_ARGB32);
        EXPECT_TRUE(SamePixels(d.image, d.deep.convertToFormat(QImage::Format_ARGB32)));
    }
    // Other deep forms: a TIFF of premultiplied alpha gives it straight, a grey PNG its 16 bits.
    QImage grey(kWidth, kHeight, QImage::Format_Grayscale16);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) reinterpret_cast<uint16_t*>(grey.scanLine(y))[x] = uint16_t(900 * x + 17 * y + 3);
    struct Form {
        const char* what;
        QByteArray bytes;
        QImage::Format format;
    };
    const Form forms[] = {
        {"TIFF, premultiplied alpha", Encoded(upright.convertToFormat(QImage::Format_RGBA64_Premultiplied), "tiff"),
         QImage::Format_RGBA64},
        {"TIFF, opaque", Encoded(upright.convertToFormat(QImage::Format_RGBX64), "tiff"), QImage::Format_RGBX64},
        {"grey PNG", Encoded(grey, "png"), QImage::Format_Grayscale16},
    };
    for (const Form& f : forms) {
        SCOPED_TRACE(f.what);
        const Imaging::Decoded d = Imaging::Full(f.bytes, deep, DecodeLimits{});
        ASSERT_EQ(d.status, Status::Ok);
        EXPECT_EQ(d.header.bitsPerSample, 16);
        // What Qt's reader reads of the file, in the form a picture keeps.
        QByteArray bytes = f.bytes;
        QBuffer buffer(&bytes);
        QImageReader reader(&buffer);
        EXPECT_TRUE(SamePixels(d.deep, reader.read().convertToFormat(f.format)));
        EXPECT_EQ(d.image.size(), d.deep.size());
    }
    // Not asked, not deep, not whole: none.
    const QByteArray png = Encoded(upright, "png");
    EXPECT_TRUE(Imaging::Full(png, Imaging::Request{}, DecodeLimits{}).deep.isNull());
    EXPECT_TRUE(Imaging::Full(Encoded(Quadrants(true), "png"), deep, DecodeLimits{}).deep.isNull());
    Imaging::Request reduced = deep;
    reduced.box = QSize(16, 12);
    const Imaging::Decoded small = Imaging::Reduced(png, reduced, DecodeLimits{});
    ASSERT_EQ(small.status, Status::Ok);
    EXPECT_TRUE(small.deep.isNull());
    // The budget holds as for every decode.
    EXPECT_EQ(Imaging::Full(png, deep, DecodeLimits{int64_t(kWidth) * kHeight - 1, nullptr}).status, Status::OverBudget);
}

}  // namespace imagingtest
