// Fresh large pictures in huge-page mappings of their own: the size and format asked, pixels that
// are the picture's (written and read back, a copy detached on its first write), the mapping
// advised and given back with the last image; small pictures and empty sizes as Qt makes them.
#include <QImage>
#include <QSize>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/HugePageImage.h"
#include "platform/HugePageMapping.h"
#include "support/ProcessMappings.h"

namespace {

TEST(HugePageImage, MakesPicturesOfTheAskedSizeInMappingsOfTheirOwn) {
    struct Case {
        QSize size;
        QImage::Format format;
        bool mapped;  // half a huge page or more
    };
    const std::vector<Case> cases = {
        {QSize(1920, 1080), QImage::Format_ARGB32_Premultiplied, true},
        {QSize(1621, 1080), QImage::Format_RGB32, true},
        {QSize(512, 512), QImage::Format_RGB32, true},    // exactly half a huge page
        {QSize(511, 512), QImage::Format_ARGB32, false},  // just below
        {QSize(3, 2), QImage::Format_RGB32, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 x %2").arg(c.size.width()).arg(c.size.height()).toStdString());
        QImage image = HugePageImage::Make(c.size, c.format);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), c.size);
        EXPECT_EQ(image.format(), c.format);
        EXPECT_EQ(image.bytesPerLine(), qsizetype(c.size.width()) * 4);
        if (c.mapped) {
            EXPECT_EQ(reinterpret_cast<uintptr_t>(image.constBits()) % HugePageMapping::kHugePage, 0u);
        }
        if (c.mapped && KernelHasTransparentHugePages()) {
            const std::optional<ProcessMapping> mapping = ProcessMappingAt(image.constBits());
            ASSERT_TRUE(mapping);
            EXPECT_TRUE(mapping->HasFlag("hg"));
        }
        image.fill(qRgb(10, 20, 30));
        image.setPixel(c.size.width() - 1, c.size.height() - 1, qRgb(200, 100, 50));
        // A copy shares the pixels until it writes, then has its own.
        QImage copy = image;
        EXPECT_EQ(copy.constBits(), image.constBits());
        copy.setPixel(0, 0, qRgb(1, 2, 3));
        EXPECT_NE(copy.constBits(), image.constBits());
        EXPECT_EQ(image.pixel(0, 0), qRgb(10, 20, 30));
        EXPECT_EQ(image.pixel(c.size.width() - 1, c.size.height() - 1), qRgb(200, 100, 50));
        EXPECT_EQ(copy.pixel(c.size.width() - 1, c.size.height() - 1), qRgb(200, 100, 50));
    }
}

TEST(HugePageImage, TheMappingGoesWithTheLastImage) {
    const void* base = nullptr;
    {
        QImage image = HugePageImage::Make(QSize(1024, 1024), QImage::Format_RGB32);
        ASSERT_FALSE(image.isNull());
        image.fill(qRgb(7, 8, 9));
        base = image.constBits();
        const QImage shared = image;
        image = QImage();
        // Still there for the copy that shares it.
        EXPECT_TRUE(ProcessMappingAt(base).has_value());
        EXPECT_EQ(shared.pixel(1023, 1023), qRgb(7, 8, 9));
    }
    EXPECT_FALSE(ProcessMappingAt(base).has_value());
}

TEST(HugePageImage, EmptySizesMakeNothing) {
    for (const QSize size : {QSize(), QSize(0, 10), QSize(10, 0), QSize(-4, 4)})
        EXPECT_TRUE(HugePageImage::Make(size, QImage::Format_RGB32).isNull());
}

}  // namespace
