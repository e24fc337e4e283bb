// The search field's rounded background: the six pieces (project pictures, kept once loaded),
// the background built from them at the canvas's width when it opens and kept through resizes,
// and the placed field that follows every resize.
#include "controls/RoundedEditFieldBG.h"
#include "model/ProjectPictures.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "support/ImageCompare.h"

namespace {

using namespace ProjectPictures;

const QString kRoundedCommitted = QStringLiteral(TAVRA_SOURCE_DIR "/resources");


int RoundedMaskLevel(const Picture& mask, int x, int y) { return qGray(mask.Image().pixel(x, y)); }

struct RoundedPieceCase {
    const char* file;
    std::function<PicturePtr()> accessor;
    int width;
};

const std::vector<RoundedPieceCase>& RoundedPieces() {
    static const std::vector<RoundedPieceCase> pieces = {
        {"PicLeft.png", RoundedEditField_PicLeft, 24},         {"PicMid.png", RoundedEditField_PicMid, 4},
        {"PicRight.png", RoundedEditField_PicRight, 16},       {"PicLeftMask.png", RoundedEditField_PicLeftMask, 24},
        {"PicMidMask.png", RoundedEditField_PicMidMask, 4},    {"PicRightMask.png", RoundedEditField_PicRightMask, 16},
    };
    return pieces;
}

// The six pieces are the project pictures of those files, read once and handed out as the
// same objects; the pieces and their masks share their sizes.
TEST(RoundedEditFieldPicturesTest, PiecesAreTheProjectPicturesLoadedOnce) {
    for (const RoundedPieceCase& c : RoundedPieces()) {
        SCOPED_TRACE(c.file);
        const QImage committed(kRoundedCommitted + QLatin1Char('/') + QLatin1String(c.file));
        ASSERT_FALSE(committed.isNull());
        const PicturePtr first = c.accessor();
        ASSERT_TRUE(first);
        EXPECT_EQ(c.accessor().get(), first.get());
        EXPECT_EQ(first->Width(), c.width);
        EXPECT_EQ(first->Height(), 24);
        EXPECT_FALSE(first->HasMask());
        EXPECT_EQ(FirstPixelDifference(committed, first->Image()), "");
    }
}

// A tool-bar-like window holding a background canvas; the canvas opens when the window shows.
class RoundedEditFieldBGTest : public ::testing::Test {
protected:
    void SetUp() override {
        window.resize(400, 60);
        canvas = new RoundedEditField::FieldBG(&window);
        canvas->setGeometry(10, 8, 200, 24);
    }
    QWidget window;
    RoundedEditField::FieldBG* canvas = nullptr;
};

TEST_F(RoundedEditFieldBGTest, OpensOnceWithTheBackgroundBuiltFromThePieces) {
    QSignalSpy opens(canvas, &RoundedEditField::FieldBG::Open);
    PicturePtr seenInOpen;
    QObject::connect(canvas, &RoundedEditField::FieldBG::Open, [&] { seenInOpen = canvas->Backdrop(); });
    EXPECT_FALSE(canvas->Backdrop());
    window.show();
    ASSERT_TRUE(canvas->IsOpened());
    canvas->Event_Open();
    window.hide();
    window.show();
    EXPECT_EQ(opens.count(), 1);
    const PicturePtr bg = canvas->Backdrop();
    ASSERT_TRUE(bg);
    EXPECT_EQ(seenInOpen.get(), bg.get());
    ASSERT_EQ(bg->Width(), 200);
    ASSERT_EQ(bg->Height(), 24);
    ASSERT_TRUE(bg->HasMask());
    const Picture& mask = *bg->Mask(false);

    // Left and right pieces at their natural sizes, the middle column stretched between them.
    const Picture& left = *RoundedEditField_PicLeft();
    const Picture& mid = *RoundedEditField_PicMid();
    const Picture& right = *RoundedEditField_PicRight();
    const Picture& leftMask = *RoundedEditField_PicLeftMask();
    const Picture& rightMask = *RoundedEditField_PicRightMask();
    for (int y = 0; y < 24; ++y) {
        for (int x = 0; x < 24; ++x) {
            EXPECT_EQ(bg->Image().pixel(x, y), left.Image().pixel(x, y)) << x << "," << y;
            EXPECT_EQ(RoundedMaskLevel(mask, x, y), RoundedMaskLevel(leftMask, x, y)) << x << "," << y;
        }
        for (int x = 0; x < 16; ++x) {
            EXPECT_EQ(bg->Image().pixel(184 + x, y), right.Image().pixel(x, y)) << x << "," << y;
            EXPECT_EQ(RoundedMaskLevel(mask, 184 + x, y), RoundedMaskLevel(rightMask, x, y)) << x << "," << y;
        }
        for (int x : {24, 100, 183}) {
            EXPECT_EQ(bg->Image().pixel(x, y), mid.Image().pixel(0, y)) << x << "," << y;
            EXPECT_EQ(RoundedMaskLevel(mask, x, y), 0) << x << "," << y;
        }
    }
}

TEST_F(RoundedEditFieldBGTest, AResizeAfterOpeningKeepsThePictureAsBuilt) {
    canvas->resize(200, 40);
    window.show();
    const PicturePtr bg = canvas->Backdrop();
    ASSERT_TRUE(bg);
    // Always 24 high, whatever the canvas's height.
    EXPECT_EQ(bg->Height(), 24);
    canvas->resize(320, 24);
    EXPECT_EQ(canvas->Backdrop().get(), bg.get());
    EXPECT_EQ(canvas->Backdrop()->Width(), 200);
}

TEST_F(RoundedEditFieldBGTest, PlacedFieldFollowsEveryResize) {
    // The owner places its field when the canvas opens, as the folder window does.
    auto* field = new QLineEdit(&window);
    QObject::connect(canvas, &RoundedEditField::FieldBG::Open, [&] { canvas->SetEF(field); });
    window.show();
    ASSERT_EQ(canvas->Field(), field);
    EXPECT_EQ(field->parentWidget(), canvas);
    EXPECT_FALSE(field->hasFrame());
    EXPECT_FALSE(field->testAttribute(Qt::WA_MacShowFocusRect));
    EXPECT_TRUE(field->isVisible());
    EXPECT_EQ(field->geometry(), QRect(24, 4, 160, 18));
    struct Case {
        QSize canvas;
        QRect field;
    };
    for (const Case& c : {Case{{300, 24}, {24, 4, 260, 18}}, Case{{64, 24}, {24, 4, 24, 18}},
                          Case{{250, 30}, {24, 4, 210, 24}}, Case{{200, 24}, {24, 4, 160, 18}}}) {
        canvas->resize(c.canvas);
        EXPECT_EQ(field->geometry(), c.field) << c.canvas.width() << "x" << c.canvas.height();
    }
    // A field taken away again is no longer moved.
    field->setParent(&window);
    field->setGeometry(1, 2, 30, 10);
    canvas->resize(260, 24);
    EXPECT_EQ(field->geometry(), QRect(1, 2, 30, 10));
}

TEST_F(RoundedEditFieldBGTest, NullFieldOrEmptyCanvasChangesNothing) {
    canvas->SetEF(nullptr);
    EXPECT_EQ(canvas->Field(), nullptr);
    canvas->resize(0, 24);
    canvas->Event_Open();
    EXPECT_TRUE(canvas->IsOpened());
    EXPECT_FALSE(canvas->Backdrop());
}

}  // namespace
