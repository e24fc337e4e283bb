/*
 * Checks the base element VirtualControl and the cell TavraFileView built on it: how operations
 * reach their hooks, the size metrics, the change mark and the two hit tests. An operation such as
 * MDown hands its arguments to a protected hook, and RecordingControl writes these calls down in
 * order. IsPointSelectable reads the mask of the cell's picture when there is one and otherwise
 * measures the areas with a small picture from the model's factory, while IsPointNameEdit measures
 * in both cases. Text sizes come from a style, so a test that needs one other than zero installs
 * ScopedCellStyles before the cell first asks.
 */
#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QString>

#include <stdexcept>
#include <vector>

#include "framework/Exceptions.h"
#include "framework/Graphics.h"
#include "framework/Picture.h"
#include "model/FileCellGeometry.h"
#include "model/TavraFile.h"
#include "model/TavraFileView.h"
#include "model/VirtualControl.h"
#include "FileCellTestSupport.h"

using FileCellGeometry::CellArea;

namespace {

// Records every hook the operations reach.
class RecordingControl : public VirtualControl {
public:
    std::vector<std::string> Calls;
    // MDown returns what the hook answers, so switching this lets a test follow both answers to
    // the caller.
    bool DownAnswer = true;
    bool ThrowOnDrag = false;

protected:
    bool MouseDown(int32_t x, int32_t y) override {
        record("down", x, y);
        return DownAnswer;
    }
    void MouseDrag(int32_t x, int32_t y) override {
        // Throws before anything is recorded, so a failing drag leaves no entry in Calls.
        if (ThrowOnDrag) throw RuntimeException(QStringLiteral("drag"));
        record("drag", x, y);
    }
    void MouseMove(int32_t x, int32_t y) override { record("move", x, y); }
    void MouseUp(int32_t x, int32_t y) override { record("up", x, y); }
    void MouseEnter() override { Calls.push_back("enter"); }
    void MouseExit() override { Calls.push_back("exit"); }
    void Open() override { Calls.push_back("open"); }
    void Close() override { Calls.push_back("close"); }
    // The width stands for the target: a test that passes a picture of an unusual width can tell
    // that its own Graphics arrived.
    void Paint(Graphics& g) override {
        Calls.push_back("paint " + std::to_string(g.Width()));
    }

private:
    void record(const char* what, int32_t x, int32_t y) {
        Calls.push_back(std::string(what) + " " + std::to_string(x) + "," + std::to_string(y));
    }
};

// An item whose cell the test puts in.
class ItemWithCell : public TavraFile {
public:
    // Swaps the cell in while holding ItemMutex, because View is part of the state reached through
    // MoreLocked().
    void SetCell(std::shared_ptr<TavraFileView> cell) {
        std::lock_guard lock(ItemMutex);
        MoreLocked().View = std::move(cell);
    }
};

// The text height and the width of n spaces as the cell measures them (the framework's whole-pixel
// string width): default font at textSize.
struct Measure {
    int32_t textHeight;
    double spaces22, spaces25;
};
// One pixel is enough, since only the font is measured and nothing is drawn. The text size has to
// be set before the height and the widths are read, as all three depend on it.
Measure MeasureAt(int32_t textSize) {
    PicturePtr p = Picture::New(1, 1);
    Graphics& g = p->Graphics();
    g.SetTextSize(textSize);
    return {g.TextHeight(), double(g.StringWidth(QString(22, QLatin1Char(' ')))),
            double(g.StringWidth(QString(25, QLatin1Char(' '))))};
}

TEST(VirtualControl, OperationsCallTheirHooksWithTheirArguments) {
    RecordingControl c;
    EXPECT_EQ(c.Left, 0);
    EXPECT_EQ(c.Top, 0);
    EXPECT_EQ(c.Width, 0);
    EXPECT_EQ(c.Height, 0);
    EXPECT_TRUE(c.Calls.empty()) << "making the element raises no hook";

    EXPECT_TRUE(c.MDown(1, 2));
    c.DownAnswer = false;
    EXPECT_FALSE(c.MDown(-3, 4));
    c.MDrag(5, 6);
    c.MUp(7, 8);
    c.ObjOpen();
    c.ObjClose();
    c.MEnter();
    c.MExit();
    c.MMove(9, 10);
    c.MDoubleClick(11, 12);  // no hook: nothing recorded
    // The width 7 comes back as "paint 7" at the end of the expected list.
    PicturePtr target = Picture::New(7, 3);
    c.Redraw(target->Graphics());

    const std::vector<std::string> expected = {"down 1,2", "down -3,4", "drag 5,6", "up 7,8", "open",
                                               "close",    "enter",     "exit",     "move 9,10", "paint 7"};
    EXPECT_EQ(c.Calls, expected);
}

// The base class works without any override: MDown answers false and the other operations do
// nothing. An exception thrown by a hook is not caught on the way, so the caller of the operation
// has to deal with it.
TEST(VirtualControl, WithoutHooksNothingHappensAndHookErrorsPassThrough) {
    VirtualControl plain;
    EXPECT_FALSE(plain.MDown(1, 1));
    plain.MDrag(1, 1);
    plain.MUp(1, 1);
    plain.ObjOpen();
    plain.ObjClose();
    plain.MEnter();
    plain.MExit();
    plain.MMove(1, 1);
    plain.MDoubleClick(1, 1);
    PicturePtr target = Picture::New(2, 2);
    plain.Redraw(target->Graphics());
    // A new picture is white, so a pixel that is still white shows that Redraw painted nothing.
    EXPECT_EQ(target->Graphics().Pixel(0, 0), RGB(255, 255, 255));

    RecordingControl throwing;
    throwing.ThrowOnDrag = true;
    EXPECT_THROW(throwing.MDrag(1, 1), RuntimeException);
}

// The layout changes between image sizes 48 and 49. Up to 48 the name stands beside the image and
// the minimum is the size plus 106 by the size plus 6, so 48 gives 154 x 54. From 49 on the name
// stands below: the width adds 14, the height 13 and the text size, so 49 gives 63 x 74 at text
// size 12.
TEST(TavraFileView, NewCellAndItsMetrics) {
    ScopedCellStyles styles;
    styles.SetTextSize(kPanel, 12);
    TavraFileView cell;
    EXPECT_EQ(cell.ImgSize, 0);
    EXPECT_FALSE(cell.HasChanged);
    EXPECT_FALSE(cell.ShouldUseMask);
    EXPECT_FALSE(cell.ShouldDrawAsPickup);
    EXPECT_EQ(cell.MinWidth(), 106);
    EXPECT_EQ(cell.MinHeight(), 6);

    struct Case {
        int32_t imgSize, minWidth, minHeight;
    };
    for (const Case& c : std::vector<Case>{{48, 154, 54}, {49, 63, 74}, {128, 142, 153}}) {
        cell.ImgSize = c.imgSize;
        EXPECT_EQ(cell.MinWidth(), c.minWidth) << c.imgSize;
        EXPECT_EQ(cell.MinHeight(), c.minHeight) << c.imgSize;
    }

    cell.Width = 100;
    cell.Height = 120;
    // The image size is still 128 from the last case, so the name is below. The width is the
    // tighter limit here: 100 - 14 = 86.
    EXPECT_EQ(cell.MaxImgSize(), 86);
    EXPECT_FALSE(cell.HasChanged) << "metrics do not mark the cell";
}

// No styles are installed here, so the cell falls back to a plain style. With no text height the
// minimum for 49 is 49 + 13 = 62.
TEST(TavraFileView, ThePlainStandInStyleHasTextSizeZero) {
    TavraFileView cell;
    cell.ImgSize = 49;
    EXPECT_EQ(cell.MinHeight(), 62);
    cell.Width = 100;
    cell.Height = 120;
    EXPECT_EQ(cell.MaxImgSize(), 86);
    cell.Height = 90;
    // At height 90 the height takes over as the limit and leaves 90 - 11 = 79, below the 86 the
    // width allows. The margin is 11 here and 13 in MinHeight, so the two are not exact inverses.
    EXPECT_EQ(cell.MaxImgSize(), 79);
}

// Both heights are 60 + 13 plus the text size of the style in force: 83 for the panel with 10, 93
// for pickup with 20. The flag is switched back and forth, yet Asked holds each package once, so a
// style is looked up on first use and then kept by the cell.
TEST(TavraFileView, PickupStyleIsItsOwnPackageAndEachDrawerIsMadeOnce) {
    ScopedCellStyles styles;
    styles.SetTextSize(kPanel, 10);
    styles.SetTextSize(kPickup, 20);
    TavraFileView cell;
    cell.ImgSize = 60;
    EXPECT_EQ(cell.MinHeight(), 83);
    cell.ShouldDrawAsPickup = true;
    EXPECT_EQ(cell.MinHeight(), 93);
    cell.ShouldDrawAsPickup = false;
    EXPECT_EQ(cell.MinHeight(), 83);
    cell.ShouldDrawAsPickup = true;
    EXPECT_EQ(cell.MinHeight(), 93);
    EXPECT_EQ(styles.Asked, QStringList({kPanel, kPickup}));
}

TEST(TavraFileView, ChangeFlags) {
    ProbeCell cell;
    cell.ObjOpen();
    EXPECT_TRUE(cell.HasChanged) << "the Open hook";

    cell.HasChanged = false;
    cell.Update();
    EXPECT_TRUE(cell.HasChanged);

    cell.HasChanged = false;
    // The cell needs a picture to begin with, otherwise HasBG() being false after ReleaseImg would
    // prove nothing.
    cell.SetBG(Picture::New(10, 10));
    cell.ReleaseImg();
    EXPECT_TRUE(cell.HasChanged);
    EXPECT_FALSE(cell.HasBG());

    // The cell supplies no other hook: the mouse operations and Redraw do nothing.
    cell.HasChanged = false;
    EXPECT_FALSE(cell.MDown(1, 1));
    cell.MUp(1, 1);
    cell.MDoubleClick(1, 1);
    PicturePtr target = Picture::New(3, 3);
    cell.Redraw(target->Graphics());
    EXPECT_EQ(target->Graphics().Pixel(1, 1), RGB(255, 255, 255));
    EXPECT_FALSE(cell.HasChanged);
}

// An item passes a change of its selection on to its cell as HasChanged. The mark is cleared
// between the steps, so each check sees only the call right before it.
TEST(TavraFileView, ItemSelectionMarksItsCell) {
    auto item = std::make_shared<ItemWithCell>();
    auto cell = std::make_shared<TavraFileView>();
    item->SetCell(cell);

    item->SetSelect(true);
    EXPECT_TRUE(cell->HasChanged);
    cell->HasChanged = false;
    item->SetSelect(true);
    EXPECT_FALSE(cell->HasChanged) << "no change of selection, no redraw";
    item->SetSelect(false);
    EXPECT_TRUE(cell->HasChanged);
}

TEST(TavraFileView, SelectableWithPictureReadsItsMask) {
    ProbeCell cell;
    cell.Width = 200;
    cell.Height = 200;  // larger than the picture: the picture's size decides
    PicturePtr bg = Picture::New(20, 10);
    // Mask(true) gives the picture a mask to draw on. In it black is opaque, so FillRect with the
    // default colour makes the body solid.
    PicturePtr mask = bg->Mask(true);
    mask->Graphics().ClearRect(0, 0, 20, 10);           // all transparent
    mask->Graphics().FillRect(2, 2, 16, 6);             // opaque body
    mask->Graphics().SetPixel(18, 5, RGB(128, 128, 128));  // a half-covered edge pixel
    cell.SetBG(bg);

    struct Case {
        int32_t x, y;
        bool selectable;
    };
    // The body covers x 2 to 17 and y 2 to 7, so (17, 7) is its last pixel and (18, 2) already
    // lies outside. The grey level 128 at (18, 5) still counts as a hit, so a pixel need not be
    // fully opaque. The last point lies inside the cell of 200 x 200 but outside the picture of 20
    // x 10.
    const std::vector<Case> cases = {
        {2, 2, true},   {17, 7, true},  {10, 5, true},   {18, 5, true},  // body and grey edge
        {0, 0, false},  {1, 5, false},  {18, 2, false},  {10, 9, false},  // transparent margins
        {20, 0, false}, {0, 10, false}, {-1, 5, false},  {5, -1, false},  // outside the picture
        {150, 150, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cell.IsPointSelectable(c.x, c.y), c.selectable) << "(" << c.x << ", " << c.y << ")";
    }
}

// Without a picture the hit tests measure: image area and the name area of 25 spaces for
// selection, the name area of 22 spaces for renaming; edges count.
TEST(TavraFileView, HitTestsWithoutPictureMeasureTheAreas) {
    struct Case {
        const char* what;
        int32_t imgSize, width, height;
    };
    const std::vector<Case> cases = {
        {"name below", 96, 140, 140},
        {"name beside", 32, 260, 44},
    };
    // Size 0 is what a cell gets without installed styles, 14 is an ordinary one. The styles are
    // made inside the loop, so each size starts with a fresh set and a fresh cell.
    for (const int32_t textSize : {0, 14}) {
        ScopedCellStyles styles;
        styles.SetTextSize(kPanel, textSize);
        const Measure m = MeasureAt(textSize);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << " textSize " << textSize);
            ProbeCell cell;
            cell.Left = 500;  // the hit tests are relative to the cell: Left and Top play no part
            cell.Top = 700;
            cell.ImgSize = c.imgSize;
            cell.Width = c.width;
            cell.Height = c.height;
            cell.MinWidth();  // settles the layout
            // The expected areas come from the same geometry functions, so this test does not
            // prove their formulas. It proves which text width each hit test uses and how the
            // edges count.
            const int32_t pos = FileCellGeometry::LayoutPosition(c.imgSize);
            const CellArea img = FileCellGeometry::ImgArea(pos, c.imgSize, c.width, c.height, m.textHeight);
            const CellArea name25 =
                FileCellGeometry::TextArea(pos, c.imgSize, c.width, c.height, m.textHeight, m.spaces25);
            const CellArea name22 =
                FileCellGeometry::TextArea(pos, c.imgSize, c.width, c.height, m.textHeight, m.spaces22);
            ASSERT_GT(name25.Width, name22.Width) << "the two texts must differ for the test to tell them apart";

            // Image area corners and just outside it.
            EXPECT_TRUE(cell.IsPointSelectable(img.X, img.Y));
            // Both edges count, so an area of width w accepts w + 1 columns, from X up to and
            // including X + Width.
            EXPECT_TRUE(cell.IsPointSelectable(img.X + img.Width, img.Y + img.Height));
            EXPECT_FALSE(cell.IsPointSelectable(img.X - 1, img.Y));
            EXPECT_FALSE(cell.IsPointNameEdit(img.X + 1, img.Y + 1));

            // The name area of 25 spaces: its right edge counts, one further does not.
            const int32_t midY = name25.Y + name25.Height / 2;
            EXPECT_TRUE(cell.IsPointSelectable(name25.X, midY));
            EXPECT_TRUE(cell.IsPointSelectable(name25.X + name25.Width, midY));
            EXPECT_TRUE(cell.IsPointSelectable(name25.X + name25.Width / 2, name25.Y + name25.Height));
            EXPECT_FALSE(cell.IsPointSelectable(name25.X + name25.Width + 1, midY));
            EXPECT_FALSE(cell.IsPointSelectable(name25.X + name25.Width / 2, name25.Y + name25.Height + 1));

            // Renaming uses the narrower area of 22 spaces.
            const int32_t mid22 = name22.Y + name22.Height / 2;
            EXPECT_TRUE(cell.IsPointNameEdit(name22.X, mid22));
            EXPECT_TRUE(cell.IsPointNameEdit(name22.X + name22.Width, name22.Y + name22.Height));
            EXPECT_FALSE(cell.IsPointNameEdit(name22.X + name22.Width + 1, mid22));
            EXPECT_FALSE(cell.IsPointNameEdit(name22.X - 1, mid22));

            // With a picture built, selection reads its mask; renaming answers as before.
            PicturePtr bg = Picture::New(c.width, c.height);
            // The mask is cleared everywhere, although the measured areas would accept these
            // points. That makes the two ways of answering give opposite results, so the test can
            // tell which one was taken.
            bg->Mask(true)->Graphics().ClearRect(0, 0, c.width, c.height);
            cell.SetBG(bg);
            EXPECT_FALSE(cell.IsPointSelectable(img.X + 1, img.Y + 1)) << "transparent everywhere";
            EXPECT_TRUE(cell.IsPointNameEdit(name22.X, mid22));
            EXPECT_FALSE(cell.IsPointNameEdit(name22.X + name22.Width + 1, mid22));

            // After ReleaseImg the areas are measured again.
            cell.ReleaseImg();
            EXPECT_TRUE(cell.IsPointSelectable(img.X + 1, img.Y + 1));
        }
    }
}

// Measuring needs a picture, and the factory gives none here. The hit test then throws instead of
// answering false, so a caller cannot mistake the failure for a miss.
TEST(TavraFileView, HitTestsFailWhenNoMeasuringPictureCanBeMade) {
    ScopedModelPictures noPictures([](int32_t, int32_t, int32_t) { return PicturePtr(); });
    ProbeCell cell;
    cell.ImgSize = 80;
    cell.Width = 100;
    cell.Height = 110;
    EXPECT_THROW(cell.IsPointSelectable(10, 10), NilObjectException);
    EXPECT_THROW(cell.IsPointNameEdit(10, 10), NilObjectException);

    // With a cached picture the selection test measures nothing.
    cell.SetBG(Picture::New(100, 110));
    EXPECT_TRUE(cell.IsPointSelectable(10, 10)) << "a picture without a mask is opaque";
    EXPECT_THROW(cell.IsPointNameEdit(10, 10), NilObjectException);
}

// Each of the two hit tests asks for its own 1 x 1 picture with depth 32, hence two in all.
// Nothing is kept from one call to the next, so repeated hit tests on a cell without a picture pay
// for the measuring each time.
TEST(TavraFileView, MeasuringPicturesComeFromTheModelFactory) {
    int made = 0;
    ScopedModelPictures counting([&made](int32_t w, int32_t h, int32_t depth) {
        EXPECT_EQ(w, 1);
        EXPECT_EQ(h, 1);
        EXPECT_EQ(depth, 32);
        ++made;
        return Picture::New(w, h, depth);
    });
    TavraFileView cell;
    cell.ImgSize = 80;
    cell.Width = 100;
    cell.Height = 110;
    cell.IsPointSelectable(0, 0);
    cell.IsPointNameEdit(0, 0);
    EXPECT_EQ(made, 2);
}

}  // namespace
