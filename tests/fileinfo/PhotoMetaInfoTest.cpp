// A photo's Exif values as the file information reads them through the file item: the ISO speed,
// which the Exif keeps as an array, arrives as a dictionary keyed by its indices.
#include <gtest/gtest.h>

#include <QImage>

#include "ExifBuilder.h"
#include "model/TavraFile.h"
#include "support/Sandbox.h"

namespace {

using namespace ExifBuilder;

TEST(PhotoMetaInfo, TheIsoSpeedOfAJpegArrives) {
    Sandbox box;
    Tiff t;
    t.ifd0 = {Ascii(0x010F, "Maker"), Short(0x0112, 3)};
    t.exif = {Shorts(0x8827, {400}), Rational(0x829A, 1, 3), Rational(0x829D, 28, 10)};
    const FolderItem file = box.MakeFile("photo.jpg", JpegWithExif(QImage(32, 16, QImage::Format_RGB32), Build(t)));
    const TavraFilePtr item = TavraFile::New(file);

    const Variant exifValue = item->MetaInfo(QStringLiteral("{Exif}"));
    auto exif = exifValue.ObjectAs<Dictionary>();
    ASSERT_NE(exif, nullptr);
    auto iso = exif->Value("ISOSpeedRatings").ObjectAs<Dictionary>();
    ASSERT_NE(iso, nullptr);
    EXPECT_EQ(iso->Value(Variant(int32_t(0))).VarType(), Variant::TypeInt32);
    EXPECT_EQ(iso->Value(Variant(int32_t(0))).Int32Value(), 400);
    EXPECT_EQ(exif->Value("ExposureTime").DoubleValue(), 1.0 / 3.0);
    EXPECT_DOUBLE_EQ(exif->Value("FNumber").DoubleValue(), 2.8);
    EXPECT_EQ(item->MetaInfo(QStringLiteral("Orientation")).Int32Value(), 3);
    EXPECT_EQ(item->MetaInfo(QStringLiteral("PixelWidth")).Int32Value(), 32);
}

}  // namespace
