// Pictures other programs hand over (a drop, the clipboard): their bytes go through the imaging
// module within the program's pixel budget (a limit named by the caller wins), PNG first, damaged
// renditions left out; data with a picture and no bytes gives that picture.
#include "imaging/OfferedPictures.h"

#include <QColor>
#include <QMimeData>

#include <gtest/gtest.h>

#include "ImagingFixtures.h"
#include "platform/OSLib.h"

namespace {

using imagingfixtures::Encoded;

QImage Filled(int width, int height, QColor colour) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// Restores the program's pixel budget.
struct SavedBudget {
    const int64_t saved = OSLib::PixelBudget();
    ~SavedBudget() { OSLib::SetPixelBudget(saved); }
};

TEST(OfferedPictures, LimitsWithoutASizeFollowTheProgramsPixelBudget) {
    SavedBudget keep;
    OSLib::SetPixelBudget(12345);
    EXPECT_EQ(DecodeLimits{}.maxPixels, 12345);
    DecodeLimits made;
    EXPECT_EQ(made.maxPixels, 12345);
    OSLib::SetPixelBudget(OSLib::kDefaultPixelBudget);
    EXPECT_EQ(DecodeLimits().maxPixels, DecodeLimits::kDefaultMaxPixels);
}

TEST(OfferedPictures, RenditionsAreDecodedWithinTheBudgetPngFirst) {
    SavedBudget keep;
    QMimeData data;
    data.setData(QStringLiteral("image/bmp"), Encoded(Filled(40, 30, Qt::blue), "BMP"));
    data.setData(QStringLiteral("image/x-damaged"), QByteArray("\x89PNG\r\n\x1a\n not a picture"));
    data.setData(QStringLiteral("image/png"), Encoded(Filled(20, 10, Qt::red), "PNG"));
    data.setData(QStringLiteral("text/plain"), QByteArray("words"));

    struct Case {
        int64_t budget;
        std::vector<QSize> sizes;  // the pictures given, in order
    };
    for (const Case& c : {Case{OSLib::kDefaultPixelBudget, {QSize(20, 10), QSize(40, 30)}},
                          Case{40 * 30 - 1, {QSize(20, 10)}}, Case{20 * 10 - 1, {}}}) {
        SCOPED_TRACE(c.budget);
        OSLib::SetPixelBudget(c.budget);
        const std::vector<QImage> all = OfferedPictures::All(data);
        std::vector<QSize> sizes;
        for (const QImage& image : all) sizes.push_back(image.size());
        EXPECT_EQ(sizes, c.sizes);
        const QImage first = OfferedPictures::First(data);
        if (c.sizes.empty())
            EXPECT_TRUE(first.isNull());
        else
            EXPECT_EQ(first.size(), c.sizes.front());
    }
    OSLib::SetPixelBudget(OSLib::kDefaultPixelBudget);
    EXPECT_EQ(QColor(OfferedPictures::First(data).pixel(0, 0)), QColor(Qt::red));
    // A limit the caller names wins over the budget.
    EXPECT_TRUE(OfferedPictures::All(data, DecodeLimits{20 * 10 - 1, nullptr}).empty());
}

TEST(OfferedPictures, APictureWithoutBytesIsTakenAsItIs) {
    SavedBudget keep;
    OSLib::SetPixelBudget(1);  // no decode happens
    QMimeData data;
    data.setImageData(Filled(8, 6, Qt::green));
    const std::vector<QImage> all = OfferedPictures::All(data);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all.front().size(), QSize(8, 6));
    EXPECT_EQ(OfferedPictures::First(data).size(), QSize(8, 6));
    QMimeData none;
    none.setText(QStringLiteral("no picture"));
    EXPECT_TRUE(OfferedPictures::All(none).empty());
    EXPECT_TRUE(OfferedPictures::First(none).isNull());
}

}  // namespace
