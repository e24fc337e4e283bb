// The rectangle and picture view test windows.
#include <gtest/gtest.h>

#include <QScrollBar>
#include <QSlider>
#include <QTemporaryDir>

#include "DevToolsTestSupport.h"
#include "controls/KiriImgView.h"
#include "devtools/DevCanvas.h"
#include "devtools/DevTestWindows.h"

namespace {
using R = Coodinates::sRect;
// Adds the areas without looking for overlap. The sum equals the area of r1 outside r2 only if the
// pieces are disjoint, so a total that is too large points to pieces covering each other.
int Area(const std::vector<R>& pieces) {
    int area = 0;
    for (const R& r : pieces) area += r.Width * r.Height;
    return area;
}
}  // namespace

TEST(DevRect, PiecesOfR1MinusR2AsTheWindowDrawsThem) {
    DevToolsSandbox box;
    WinDebugSandBox_Rect* w = WinDebugSandBox_Rect::Instance();
    EXPECT_EQ(w->r1, (R{100, 50, 100, 100}));
    EXPECT_EQ(w->r2, (R{120, 80, 50, 50}));
    // The pieces go round r2 in the order left, top, right, bottom, each running on to one corner
    // of r1 so that none overlap. The left one spans x 100 to 120 and y 80 to 150, the top one x
    // 100 to 170 and y 50 to 80.
    EXPECT_EQ(w->LastPieces, (std::vector<R>{{100, 80, 20, 70}, {100, 50, 70, 30}, {170, 50, 30, 80}, {120, 130, 80, 20}}));
    // 100 · 100 for r1 less 50 · 50 for r2, which lies wholly inside it.
    EXPECT_EQ(Area(w->LastPieces), 7500);
    const QImage& drawn = w->Canvas1()->Backing();
    EXPECT_EQ(QColor(drawn.pixel(110, 100)), QColor(255, 221, 153));  // inside the left band
    EXPECT_EQ(QColor(drawn.pixel(140, 100)), QColor(255, 255, 255));  // under r2: no piece
    EXPECT_EQ(QColor(drawn.pixel(120, 80)), QColor(0, 255, 0));       // r2's outline over the rest

    struct Row {
        const char* what;
        R r2;
        std::vector<R> pieces;
    };
    // Even when the two do not meet, r1 comes back in two pieces cut along a line of r2, not as
    // one: 100 · 70 + 100 · 30 is still the full 10000. Full cover gives an empty list.
    const std::vector<Row> rows = {
        {"right of r1", {300, 80, 50, 50}, {{100, 80, 100, 70}, {100, 50, 100, 30}}},
        {"below r1", {120, 300, 50, 50}, {{100, 50, 70, 100}, {170, 50, 30, 100}}},
        {"covering r1", {90, 40, 120, 120}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        w->r2 = row.r2;
        // r2 is a plain field, so assigning it recomputes nothing; LastPieces follows only after
        // this call.
        w->UpdateRect();
        EXPECT_EQ(w->LastPieces, row.pieces);
    }
}

TEST(DevRect, PressesPickTheRectangleAndDragsMoveIt) {
    DevToolsSandbox box;
    WinDebugSandBox_Rect* w = WinDebugSandBox_Rect::Instance();
    struct Row {
        int x, y;
        bool accepted;
        const char* target;
    };
    // r2 is tried first where both lie under the pointer. Right and bottom edges count as inside:
    // 100 + 100 = 200 still hits r1. The miss comes after a hit, so it also shows that the old
    // target is cleared.
    const std::vector<Row> rows = {
        {140, 100, true, "r2"},  // inside both
        {200, 60, true, "r1"},   // on r1's right edge, outside r2
        {150, 150, true, "r1"},  // on r1's bottom edge
        {10, 10, false, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.target);
        EXPECT_EQ(w->Canvas1_MouseDown(row.x, row.y), row.accepted);
        EXPECT_EQ(w->DragTargetRect, QString::fromLatin1(row.target));
    }
    ASSERT_TRUE(w->Canvas1_MouseDown(110, 60));
    // Each drag moves by the distance from the previous point, not from the press, and r1 may
    // leave the canvas into negative coordinates.
    w->Canvas1_MouseDrag(100, 40);
    w->Canvas1_MouseDrag(-50, 0);
    EXPECT_EQ(w->r1, (R{-60, -10, 100, 100}));  // moved by (−10, −20), then by (−150, −40)
    w->SlR2W()->setValue(1);
    EXPECT_EQ(w->r2, (R{120, 80, 1, 50}));
    w->SlR1H()->setValue(200);
    EXPECT_EQ(w->r1.Height, 200);
}

TEST(DevPicture, ScrollBarsMirrorTheViewsRangeAndOffset) {
    DevToolsSandbox box;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("wide.png"));
    QImage wide(1000, 300, QImage::Format_RGB32);
    wide.fill(Qt::darkCyan);
    ASSERT_TRUE(wide.save(path));
    const QString small = dir.filePath(QStringLiteral("small.png"));
    QImage six(600, 200, QImage::Format_RGB32);
    six.fill(Qt::darkRed);
    ASSERT_TRUE(six.save(small));

    WinDebugSandBox_Picture* w = WinDebugSandBox_Picture::Instance();
    // The ranges expected below are worked out from this width, so a different layout stops the
    // test here.
    ASSERT_EQ(w->ImgView()->width(), 494);
    w->Slider1()->setValue(120);  // no picture: both ranges collapse to 0 … 0
    // Ends back at 100, because the ranges checked after loading assume a scale of 1.
    w->Slider1()->setValue(100);
    EXPECT_EQ(w->SBX()->minimum(), 0);
    EXPECT_EQ(w->SBX()->maximum(), 0);
    EXPECT_EQ(w->ImgView()->ScrollX(), 0);

    // No file is queued in box.files yet, so the file choice counts as cancelled.
    w->PushButton1_Action();  // cancelled: nothing changes
    EXPECT_FALSE(w->ImgView()->Image());

    box.files.push_back(FolderItem(path));
    w->PushButton1()->click();
    ASSERT_TRUE(w->ImgView()->Image());
    // The offset is measured from the centred position, so the range is half the overhang either
    // way: (1000 − 494) / 2 = 253.
    EXPECT_EQ(w->SBX()->minimum(), -253);
    EXPECT_EQ(w->SBX()->maximum(), 253);
    EXPECT_EQ(w->SBY()->maximum(), 0);  // 300 high fits in 374

    w->SBX()->setValue(100);
    EXPECT_EQ(w->ImgView()->ScrollX(), 100);
    w->Slider1()->setValue(200);
    EXPECT_DOUBLE_EQ(w->ImgView()->Scale(), 2.0);
    // Doubling the scale doubles the offset, which keeps the same picture point in the middle. The
    // range becomes (2000 − 494) / 2 = 753.
    EXPECT_EQ(w->ImgView()->ScrollX(), 200);
    EXPECT_EQ(w->SBX()->value(), 200);
    EXPECT_EQ(w->SBX()->maximum(), 753);

    // A narrower picture keeps the offset until the scale changes, then it is clamped.
    w->Slider1()->setValue(100);
    box.files.push_back(FolderItem(small));
    w->PushButton1()->click();
    // (600 − 494) / 2 = 53. At scale 0.5 the picture is 300 wide, fits in the view, and leaves
    // only offset 0.
    EXPECT_EQ(w->SBX()->maximum(), 53);
    w->Slider1()->setValue(50);
    EXPECT_EQ(w->ImgView()->ScrollX(), 0);
    EXPECT_EQ(w->SBX()->minimum(), 0);
    EXPECT_EQ(w->SBX()->maximum(), 0);

    w->Slider1()->setValue(5);
    EXPECT_DOUBLE_EQ(w->ImgView()->Scale(), 0.05);
    w->Slider1()->setValue(300);
    EXPECT_DOUBLE_EQ(w->ImgView()->Scale(), 3.0);
}
