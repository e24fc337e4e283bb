// The folder window's separator bar: its picture read back from grab() for both layout sizes and
// a square bar, the theme's colours and the built-in ones, no paint that asks for another, the
// opening order, and QTest presses and drags with the cursor they show.
#include "folderwindow/FolderViewerSep.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "style/ThemeSandbox.h"

namespace {

QRgb PixelAt(const QImage& image, int x, int y) { return image.pixel(x, y) & 0xFFFFFFu; }

QRgb Rgb(Color c) { return qRgb(c.Red, c.Green, c.Blue) & 0xFFFFFFu; }

// A separator that counts its paints.
class CountingSep : public FolderViewerSep {
public:
    using FolderViewerSep::FolderViewerSep;
    int paints = 0;

protected:
    void paintEvent(QPaintEvent* event) override {
        ++paints;
        FolderViewerSep::paintEvent(event);
    }
};

// A theme with its own separator colours, loaded for the fixture's life, and a 400 × 420 window.
class FolderViewerSepTest : public ::testing::Test {
protected:
    void SetUp() override {
        themes.MakeTheme(QStringLiteral("shipped"), QStringLiteral("sepColours"),
                         {QStringLiteral("app.folderView.sep.*fillColor=[&c203040]"),
                          QStringLiteral("app.folderView.sep.*lineColor=[&cF0A010]")});
        ASSERT_TRUE(themes.Load(QStringLiteral("shipped"), QStringLiteral("sepColours")));
        window.resize(400, 420);
    }

    ThemeSandbox themes;
    QWidget window;
    static constexpr QRgb kFace = 0x203040;
    static constexpr QRgb kLine = 0xF0A010;
};

TEST_F(FolderViewerSepTest, GrabShowsLinesAlongTheLongEdgesAndTheDotInTheMiddle) {
    struct Case {
        QSize size;
        bool vertical;
        QPoint dot;  // top-left corner of the 6 × 6 dot
    };
    const Case cases[] = {
        {{12, 392}, true, {3, 193}},   // the side separator
        {{127, 12}, false, {60, 3}},   // the side bar's separator: 63.5 − 3 drops its half
        {{12, 12}, false, {3, 3}},     // square: the horizontal form
        {{40, 41}, true, {17, 17}},
        {{41, 40}, false, {17, 17}},
    };
    // One bar resized from case to case: every paint shows the current size.
    auto* sep = new FolderViewerSep(&window);
    window.show();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size.width() << "x" << c.size.height());
        sep->resize(c.size);
        const QImage shot = sep->grab().toImage();
        ASSERT_EQ(shot.size(), c.size);
        const int w = c.size.width(), h = c.size.height();
        if (c.vertical) {
            for (int y = 0; y < h; ++y) {
                ASSERT_EQ(PixelAt(shot, 0, y), kLine) << "y " << y;
                ASSERT_EQ(PixelAt(shot, w - 1, y), kLine) << "y " << y;
                ASSERT_EQ(PixelAt(shot, 1, y), kFace) << "y " << y;
            }
            EXPECT_EQ(PixelAt(shot, w / 2, 0), kFace);
            EXPECT_EQ(PixelAt(shot, w / 2, h - 1), kFace);
        } else {
            for (int x = 0; x < w; ++x) {
                ASSERT_EQ(PixelAt(shot, x, 0), kLine) << "x " << x;
                ASSERT_EQ(PixelAt(shot, x, h - 1), kLine) << "x " << x;
                ASSERT_EQ(PixelAt(shot, x, 1), kFace) << "x " << x;
            }
            EXPECT_EQ(PixelAt(shot, 0, h / 2), kFace);
            EXPECT_EQ(PixelAt(shot, w - 1, h / 2), kFace);
        }
        // The dot fills the middle of its box and nothing outside it.
        EXPECT_EQ(PixelAt(shot, c.dot.x() + 2, c.dot.y() + 2), kLine);
        EXPECT_EQ(PixelAt(shot, c.dot.x() + 3, c.dot.y() + 3), kLine);
        EXPECT_EQ(PixelAt(shot, c.dot.x() - 1, c.dot.y() + 3), kFace);
        EXPECT_EQ(PixelAt(shot, c.dot.x() + 6, c.dot.y() + 3), kFace);
        EXPECT_EQ(PixelAt(shot, c.dot.x() + 3, c.dot.y() - 1), kFace);
        EXPECT_EQ(PixelAt(shot, c.dot.x() + 3, c.dot.y() + 6), kFace);
        // The picture kept is the one shown.
        ASSERT_TRUE(sep->LastPicture());
        EXPECT_EQ(sep->LastPicture()->Image().convertToFormat(QImage::Format_RGB32),
                  shot.convertToFormat(QImage::Format_RGB32));
    }
}

TEST_F(FolderViewerSepTest, AThemeWithoutSeparatorValuesGivesTheBuiltInOnes) {
    struct Case {
        const char* theme;
        QStringList settings;
        QRgb face, line;
        int width;
    };
    const Case cases[] = {
        {"bare", {}, 0xEEEEEE, 0x808080, 1},
        {"wideLines", {QStringLiteral("app.folderView.sep.*lineWidth=[2]")}, 0xEEEEEE, 0x808080, 2},
        {"fromApp", {QStringLiteral("app.*lineColor=[&c0000FF]")}, 0xEEEEEE, 0x0000FF, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.theme);
        themes.MakeTheme(QStringLiteral("shipped"), QString::fromLatin1(c.theme), c.settings);
        ASSERT_TRUE(themes.Load(QStringLiteral("shipped"), QString::fromLatin1(c.theme)));
        auto* sep = new FolderViewerSep(&window);
        sep->resize(12, 392);
        window.show();
        sep->show();
        EXPECT_EQ(Rgb(sep->FaceColor()), c.face);
        EXPECT_EQ(Rgb(sep->EdgeColor()), c.line);
        EXPECT_EQ(sep->EdgeWidth(), c.width);
        const QImage shot = sep->grab().toImage();
        EXPECT_EQ(PixelAt(shot, 0, 50), c.line);
        EXPECT_EQ(PixelAt(shot, 1, 50), c.width > 1 ? c.line : c.face);
        EXPECT_EQ(PixelAt(shot, 2, 50), c.face);
        EXPECT_EQ(PixelAt(shot, 11, 50), c.line);
        delete sep;
    }
}

TEST_F(FolderViewerSepTest, OpenIsRaisedAfterTheStyleAndBeforeTheFirstDrawing) {
    auto* sep = new FolderViewerSep(&window);
    sep->resize(12, 392);
    int opens = 0;
    QRgb faceAtOpen = 0;
    bool drawnAtOpen = true;
    QObject::connect(sep, &FolderViewerSep::Open, sep, [&] {
        ++opens;
        faceAtOpen = Rgb(sep->FaceColor());
        drawnAtOpen = sep->LastPicture() != nullptr;
        EXPECT_EQ(sep->cursor().shape(), Qt::OpenHandCursor);
    });
    window.show();
    EXPECT_EQ(opens, 1);
    EXPECT_EQ(faceAtOpen, kFace);
    EXPECT_FALSE(drawnAtOpen);
    EXPECT_TRUE(sep->LastPicture());
    sep->hide();
    sep->show();
    EXPECT_EQ(opens, 1);
}

TEST_F(FolderViewerSepTest, APaintNeverAsksForAnotherOne) {
    auto* sep = new CountingSep(&window);
    sep->setGeometry(100, 0, 12, 392);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    const int settled = sep->paints;
    // A paint of a new size rebuilds the picture inside the paint and leaves nothing pending.
    sep->resize(127, 12);
    (void)sep->grab();
    EXPECT_EQ(sep->paints, settled + 1);
    EXPECT_EQ(sep->LastPicture()->Width(), 127);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    const int afterResize = sep->paints;
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(sep->paints, afterResize);
    // Redraw asks for exactly one paint.
    sep->Redraw();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(sep->paints, afterResize + 1);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(sep->paints, afterResize + 1);
}

TEST_F(FolderViewerSepTest, ADragPastTwoPixelsMovesTheBarWithTheGrabCursor) {
    auto* sep = new FolderViewerSep(&window);
    sep->setGeometry(100, 0, 12, 392);
    sep->IsLockY = true;
    sep->DragMaxX = 400;
    std::vector<QPoint> presses;
    sep->MouseDownHandler = [&](int32_t x, int32_t y) {
        presses.emplace_back(x, y);
        EXPECT_EQ(sep->cursor().shape(), Qt::ClosedHandCursor);
        return true;
    };
    Qt::CursorShape cursorAtUp = Qt::BlankCursor;
    QObject::connect(sep, &FolderViewerSep::MouseUp, sep, [&](int32_t, int32_t) { cursorAtUp = sep->cursor().shape(); });
    QSignalSpy drags(sep, &FolderViewerSep::MouseDrag);
    window.show();
    EXPECT_EQ(sep->cursor().shape(), Qt::OpenHandCursor);

    QTest::mousePress(sep, Qt::LeftButton, {}, QPoint(6, 100));
    ASSERT_EQ(presses.size(), 1u);
    EXPECT_EQ(presses[0], QPoint(6, 100));
    EXPECT_EQ(sep->cursor().shape(), Qt::ClosedHandCursor);
    // Two pixels on either axis are still a click.
    QTest::mouseMove(sep, QPoint(8, 102));
    EXPECT_EQ(sep->pos(), QPoint(100, 0));
    EXPECT_EQ(drags.size(), 0);
    // The third pixel starts the drag; the grabbed point stays under the pointer, y stays locked.
    QTest::mouseMove(sep, QPoint(9, 110));
    EXPECT_EQ(sep->pos(), QPoint(103, 0));
    EXPECT_EQ(drags.size(), 1);
    QTest::mouseMove(sep, sep->mapFromParent(QPoint(150, 40)));
    EXPECT_EQ(sep->pos(), QPoint(144, 0));
    EXPECT_EQ(drags.size(), 2);
    QTest::mouseRelease(sep, Qt::LeftButton, {}, QPoint(6, 40));
    EXPECT_EQ(cursorAtUp, Qt::OpenHandCursor);
    EXPECT_EQ(sep->cursor().shape(), Qt::OpenHandCursor);
}

TEST_F(FolderViewerSepTest, WithoutAPressHandlerTheBarStays) {
    auto* sep = new FolderViewerSep(&window);
    sep->setGeometry(100, 0, 12, 392);
    QSignalSpy drags(sep, &FolderViewerSep::MouseDrag);
    QSignalSpy ups(sep, &FolderViewerSep::MouseUp);
    window.show();
    QTest::mousePress(sep, Qt::LeftButton, {}, QPoint(6, 100));
    EXPECT_EQ(sep->cursor().shape(), Qt::ClosedHandCursor);
    QTest::mouseMove(sep, QPoint(30, 100));
    QTest::mouseRelease(sep, Qt::LeftButton, {}, QPoint(30, 100));
    EXPECT_EQ(sep->pos(), QPoint(100, 0));
    EXPECT_EQ(drags.size(), 0);
    EXPECT_EQ(ups.size(), 0);
    // The refused press still ends with the hand.
    EXPECT_EQ(sep->cursor().shape(), Qt::OpenHandCursor);
}

}  // namespace
