// The button row over a picture view: where its visible buttons are placed for each edge and side,
// that hidden and empty entries take no room and keep their last place, the inclusive hit
// rectangle, and which button ButtonAt finds.
#include "panels/KiriImgViewButtonLine.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <vector>

#include "controls/KiriImgView.h"
#include "framework/Graphics.h"
#include "framework/Picture.h"

namespace {

// A button of a chosen size, so placements do not depend on the fonts installed.
class LineSizedButton : public KiriImgViewButton {
public:
    // The empty caption and null callback are enough here, since these tests place and hit-test
    // buttons but never run an action.
    LineSizedButton(int32_t width, int32_t height) : KiriImgViewButton(QString(), nullptr, QString(), 12) {
        _Width = width;
        _Height = height;
        m_measured = true;  // the caption is never measured over the chosen size
    }
};

// Where a button was before the row placed it: hidden entries must still be there afterwards.
constexpr int32_t kLineUnplaced = -1000;

// One entry of a row, in array order. For a null entry only the width is read, so its other values
// do not matter.
struct LineEntry {
    int32_t width;  // below 0: a null entry
    int32_t height;
    bool visible;
    // For a hidden entry both expected values are U, meaning that drawing wrote neither
    // coordinate.
    int32_t left;  // expected
    int32_t top;
};

struct LineCase {
    // Also becomes the test's name, so it must be unique and hold only letters, digits and
    // underscores, as GoogleTest requires.
    const char* name;
    // 1 puts the row at the bottom; 0 and 2 are both expected at the top.
    int32_t position;
    // 1 packs the row against the right edge; 0 and 2 are both expected to start from the left.
    int32_t align;
    int32_t viewWidth;
    int32_t viewHeight;
    std::vector<LineEntry> entries;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name on a failure
// instead of the struct's raw bytes.
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

constexpr int32_t U = kLineUnplaced;

// The expected numbers come from margins of 8 at the sides and 16 at top and bottom, with 8
// between buttons. TopRight works back from the right edge: 600 - 8 - 70 = 522, then 522 - 8 - 50
// = 464. From the left, the second button starts at 8 + 50 + 8 = 66. At the bottom each button
// uses its own height, 400 - 16 - 22 = 362 and 400 - 16 - 30 = 354, so their lower edges line up
// at 384. Nothing is clamped in a narrow view: 100 - 8 - 70 = 22, then 22 - 8 - 50 = -36.
const std::vector<LineCase> kLineCases = {
    {"TopRight", 0, 1, 600, 300, {{50, 22, true, 464, 16}, {70, 22, true, 522, 16}}},
    {"TopRightSecondHidden", 0, 1, 600, 300, {{50, 22, true, 542, 16}, {70, 22, false, U, U}}},
    {"TopRightFirstHidden", 0, 1, 600, 300, {{50, 22, false, U, U}, {70, 22, true, 522, 16}}},
    {"BottomRight", 1, 1, 600, 400, {{50, 22, true, 464, 362}, {70, 22, true, 522, 362}}},
    {"BottomOfMixedHeights", 1, 0, 600, 400, {{50, 22, true, 8, 362}, {70, 30, true, 66, 354}}},
    {"TopLeft", 0, 0, 600, 300, {{50, 22, true, 8, 16}, {70, 22, true, 66, 16}}},
    {"TopLeftFirstHidden", 0, 0, 600, 300, {{50, 22, false, U, U}, {70, 22, true, 8, 16}}},
    {"PositionTwoActsAsTop", 2, 0, 600, 400, {{50, 22, true, 8, 16}, {70, 22, true, 66, 16}}},
    {"AlignTwoActsAsLeft", 0, 2, 600, 400, {{50, 22, true, 8, 16}, {70, 22, true, 66, 16}}},
    {"BothTwoActAsTopLeft", 2, 2, 600, 400, {{50, 22, true, 8, 16}, {70, 22, true, 66, 16}}},
    {"NullEntriesTakeNoRoom", 0, 1, 600, 300, {{-1, 0, true, 0, 0}, {50, 22, true, 464, 16}, {-1, 0, true, 0, 0},
                                               {70, 22, true, 522, 16}}},
    {"TooNarrowRunsPastTheLeftEdge", 0, 1, 100, 300, {{50, 22, true, -36, 16}, {70, 22, true, 22, 16}}},
    {"TooNarrowLeftRowRunsPastTheRight", 0, 0, 100, 300, {{50, 22, true, 8, 16}, {70, 22, true, 66, 16}}},
};

class KiriImgViewButtonLinePlacing : public testing::TestWithParam<LineCase> {};

// Builds the row from the case, draws it once on a canvas of the view's size, then compares each
// button's Left and Top, which DrawButtons sets as it goes.
TEST_P(KiriImgViewButtonLinePlacing, PlacesVisibleButtonsForTheViewSize) {
    const LineCase& c = GetParam();
    KiriImgView view;
    view.resize(c.viewWidth, c.viewHeight);
    KiriImgViewButtonLine line;
    line.Position = c.position;
    line.Align = c.align;
    for (const LineEntry& e : c.entries) {
        if (e.width < 0) {
            line.Buttons.push_back(nullptr);
            continue;
        }
        auto button = std::make_shared<LineSizedButton>(e.width, e.height);
        // Set before drawing, so a hidden button that gets placed after all shows up as a changed
        // coordinate.
        button->Left = kLineUnplaced;
        button->Top = kLineUnplaced;
        button->Visible = e.visible;
        line.Buttons.push_back(button);
    }
    const PicturePtr canvas = Picture::New(c.viewWidth, c.viewHeight);
    line.DrawButtons(&view, &canvas->Graphics());
    // Null entries must survive the drawing, because the loop below pairs buttons with
    // expectations by index.
    ASSERT_EQ(line.Buttons.size(), c.entries.size());
    for (size_t i = 0; i < c.entries.size(); ++i) {
        if (c.entries[i].width < 0) {
            EXPECT_EQ(line.Buttons[i], nullptr) << i;
            continue;
        }
        EXPECT_EQ(line.Buttons[i]->Left, c.entries[i].left) << i;
        EXPECT_EQ(line.Buttons[i]->Top, c.entries[i].top) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, KiriImgViewButtonLinePlacing, testing::ValuesIn(kLineCases),
                         [](const testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

TEST(KiriImgViewButtonLine, FollowsTheViewSizeAtEachDrawingAndNothingWithoutAView) {
    KiriImgView view;
    view.resize(600, 400);
    KiriImgViewButtonLine line;
    line.Position = 1;
    line.Align = 1;
    auto button = std::make_shared<LineSizedButton>(50, 22);
    line.Buttons.push_back(button);
    // Placement does not depend on a target to draw on: with null graphics the button still gets
    // 600 - 8 - 50 = 542 and 400 - 16 - 22 = 362.
    line.DrawButtons(&view, nullptr);
    EXPECT_EQ(button->GetArea(), (Coodinates::sRect{542, 362, 50, 22}));
    view.resize(300, 200);
    line.DrawButtons(&view, nullptr);
    EXPECT_EQ(button->GetArea(), (Coodinates::sRect{242, 162, 50, 22}));
    // Without a view there is no size to place against, so the rectangle from the previous call
    // must remain.
    line.DrawButtons(nullptr, nullptr);
    EXPECT_EQ(button->GetArea(), (Coodinates::sRect{242, 162, 50, 22}));
}

TEST(KiriImgViewButtonLine, HitRectangleIncludesAllFourEdges) {
    LineSizedButton button(50, 22);
    button.Left = 464;
    button.Top = 16;
    EXPECT_EQ(button.GetArea(), (Coodinates::sRect{464, 16, 50, 22}));
    struct Probe {
        int32_t x, y;
        bool in;
    };
    // The far edges count as inside: 464 + 50 = 514 and 16 + 22 = 38 hit, while one pixel further
    // on either axis misses.
    const std::vector<Probe> probes = {
        {464, 16, true},  {514, 38, true},  {514, 16, true},  {464, 38, true},  {490, 27, true},
        {515, 38, false}, {514, 39, false}, {463, 16, false}, {464, 15, false}, {456, 9, false},
    };
    for (const Probe& p : probes) EXPECT_EQ(button.IsIn(p.x, p.y), p.in) << p.x << "," << p.y;
}

TEST(KiriImgViewButtonLine, HiddenButtonIsNotFoundInsideItsOldRectangle) {
    KiriImgView view;
    view.resize(600, 300);
    KiriImgViewButtonLine line;
    // Position keeps its default, which has to mean the top for the probes at y 20 to fall within
    // 16 to 38.
    line.Align = 1;
    auto first = std::make_shared<LineSizedButton>(50, 22);
    auto second = std::make_shared<LineSizedButton>(70, 22);
    line.Buttons = {first, second};
    line.DrawButtons(&view, nullptr);
    EXPECT_EQ(line.ButtonAt(530, 20), second);
    EXPECT_EQ(line.ButtonAt(470, 20), first);
    EXPECT_EQ(line.ButtonAt(518, 20), nullptr);  // the gap between them

    second->Visible = false;
    // Redrawing moves the first button into the freed place, 600 - 8 - 50 = 542, so x 530 now lies
    // only in the hidden button's old rectangle and x 470 in none.
    line.DrawButtons(&view, nullptr);
    EXPECT_EQ(first->Left, 542);
    EXPECT_EQ(second->Left, 522);  // keeps its last place
    EXPECT_EQ(line.ButtonAt(530, 20), nullptr);
    EXPECT_EQ(line.ButtonAt(545, 20), first);
    EXPECT_EQ(line.ButtonAt(470, 20), nullptr);
}

// No drawing takes place here; ButtonAt works from the coordinates set by hand.
TEST(KiriImgViewButtonLine, EarlierEntryWinsWhereRectanglesOverlapAndNullEntriesAreSkipped) {
    KiriImgViewButtonLine line;
    auto first = std::make_shared<LineSizedButton>(40, 20);
    auto second = std::make_shared<LineSizedButton>(40, 20);
    for (const auto& b : {first, second}) {
        b->Left = 10;
        b->Top = 10;
    }
    // The first button now spans x 10 to 50 and the second 30 to 70, so 35 lies in both and 60
    // only in the second.
    second->Left = 30;
    line.Buttons = {nullptr, first, nullptr, second};
    EXPECT_EQ(line.ButtonAt(35, 15), first);
    EXPECT_EQ(line.ButtonAt(60, 15), second);
    EXPECT_EQ(line.ButtonAt(5, 15), nullptr);
    // Hiding the first uncovers the second at x 35, while x 20, which only the first covered,
    // finds nothing.
    first->Visible = false;
    EXPECT_EQ(line.ButtonAt(35, 15), second);
    EXPECT_EQ(line.ButtonAt(20, 15), nullptr);
    line.Buttons.clear();
    EXPECT_EQ(line.ButtonAt(35, 15), nullptr);
}

}  // namespace
