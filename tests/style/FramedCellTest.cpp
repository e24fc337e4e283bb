// A file cell framed by the standard theme's frame template ("printFrame"): on pictures and
// screens the framed square lands one pixel a point, as the template makes it at the icon size;
// asked for more pixels, the template frames the square at that size and draws it into the
// icon-size square.
#include "style/ImageTemplate.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "framework/Graphics.h"
#include "framework/Picture.h"
#include "model/FileCellContent.h"
#include "model/FileCellGeometry.h"
#include "model/FileCellTestSupport.h"
#include "support/ImageCompare.h"
#include "style/StandardPrintFrame.h"

namespace {

TEST(FramedCellTest, OnPicturesAndScreensTheFramedSquareIsTheTemplatesOwnAtTheIconSize) {
    const auto frame = StandardPrintFrame();
    ASSERT_TRUE(frame->IsInited());
    ScopedCellStyles styles;
    styles.Styles.insert(kPanel, FramedStyle(frame));

    const struct {
        const char* name;
        int32_t imgSize;
        int previewW, previewH;
    } cases[] = {
        {"icon size 128, a landscape preview", 128, 512, 384},
        {"icon size 64, a portrait preview at the icon size", 64, 48, 64},
    };
    for (const auto& c : cases) {
        TavraFileView cell;
        cell.ImgSize = c.imgSize;
        ASSERT_TRUE(cell.FramesImage()) << c.name;
        const int32_t width = cell.MinWidth() + 10;
        const int32_t height = cell.MinHeight() + 10;
        FileCellContent content;
        content.Name = QStringLiteral("写真.jpg");
        content.Image = Picture::FromQImage(Washed(c.previewW, c.previewH));
        const PicturePtr expected = frame->CreateImg(content.Image, c.imgSize);
        ASSERT_TRUE(expected) << c.name;

        // Where the cell puts its image square: one point inside the image area's frame line.
        const PicturePtr measure = Picture::New(1, 1);
        measure->Graphics().SetTextFont(QString());
        measure->Graphics().SetTextSize(0);
        const FileCellGeometry::CellArea area = FileCellGeometry::ImgArea(
            FileCellGeometry::LayoutPosition(c.imgSize), c.imgSize, width, height, measure->Graphics().TextHeight());
        const QRect square(area.X + 1, area.Y + 1, c.imgSize, c.imgSize);

        using Draw = std::function<QImage()>;
        const std::pair<const char*, Draw> targets[] = {
            {"the cached cell picture",
             [&] {
                 const PicturePtr built = cell.BuildImgView(content, width, height);
                 return built ? built->Image().copy() : QImage();
             }},
            {"a picture's drawing object",
             [&] {
                 const PicturePtr page = Picture::New(width, height);
                 cell.PlotContent(page->Graphics(), content, 0, 0, width, height);
                 return page->Image().copy();
             }},
            {"a screen's painter",
             [&] {
                 QImage screen(width, height, QImage::Format_ARGB32_Premultiplied);
                 screen.fill(Qt::white);
                 QPainter painter(&screen);
                 Graphics g(painter, width, height);
                 cell.PlotContent(g, content, 0, 0, width, height);
                 painter.end();
                 return screen;
             }},
        };
        for (const auto& [target, draw] : targets) {
            cell.HasChanged = true;
            const QImage drawn = draw();
            ASSERT_FALSE(drawn.isNull()) << c.name << ", " << target;
            EXPECT_EQ(FirstPixelDifference(expected->Image(), drawn.copy(square)), "") << c.name << ", " << target;
        }
    }
}

TEST(FramedCellTest, PlotImgIntoFramesTheSquareAtTheGivenPixelsAndDrawsItAtTheIconSize) {
    const auto frame = StandardPrintFrame();
    ASSERT_TRUE(frame->IsInited());
    const PicturePtr source = Picture::FromQImage(Washed(600, 400));
    const struct {
        const char* name;
        int32_t size, pixels, deviceScale;
    } cases[] = {
        {"four times the icon size on a device four times finer", 32, 128, 4},
        {"twice the icon size on a device twice as fine", 48, 96, 2},
        {"the icon size itself, one to one", 40, 40, 1},
    };
    for (const auto& c : cases) {
        const PicturePtr expected = frame->CreateImg(source, c.pixels);
        ASSERT_TRUE(expected) << c.name;
        // The device: 5 units of margin around the square, deviceScale pixels a unit.
        const int units = c.size + 10;
        QImage device(units * c.deviceScale, units * c.deviceScale, QImage::Format_ARGB32_Premultiplied);
        device.fill(Qt::cyan);
        {
            QPainter painter(&device);
            painter.scale(c.deviceScale, c.deviceScale);
            Graphics g(painter, units, units);
            frame->PlotImgInto(source, g, 5, 5, c.size, c.pixels);
        }
        const QRect square(5 * c.deviceScale, 5 * c.deviceScale, c.pixels, c.pixels);
        // Each device pixel is one of the square's pixels (the scaler may round a channel).
        EXPECT_LE(LargestChannelDifference(expected->Image(), device.copy(square)), 2) << c.name;
        // Nothing beyond the square.
        EXPECT_EQ(device.pixel(square.left() - 1, square.top() - 1), QColor(Qt::cyan).rgb()) << c.name;
        EXPECT_EQ(device.pixel(square.right() + 1, square.bottom() + 1), QColor(Qt::cyan).rgb()) << c.name;
    }
}

}  // namespace
