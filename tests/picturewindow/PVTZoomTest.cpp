// The picture window's zoom arithmetic: the zoom grid of "縮小" / "拡大" and the typed scale of
// "その他...".
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include "picturewindow/PVTZoom.h"

namespace {

struct PVTZoomCase {
    double from;
    bool in;
    double to;
};

TEST(PVTZoomTest, OneStepSnapsToTheGridOfTheScaleAndMovesOneSpacing) {
    const PVTZoomCase cases[] = {
        {1.0, false, 0.8},  {1.0, true, 1.5},   // at 1: fifths out, halves in
        {3.0, false, 2.5},  {3.0, true, 4.0},   // at 3: halves out, whole numbers in
        {1.2, false, 0.5},  {0.45, false, 0.2}, {3.4, false, 2.0},  // off the grid: snap first
        {0.55, true, 0.8},  {2.9, true, 3.5},   {11.6, true, 13.0},
        {0.4, false, 0.2},  {0.4, true, 0.6},   {5.0, false, 4.0},  {2.5, true, 3.0},
    };
    for (const PVTZoomCase& c : cases) {
        const double got = c.in ? PVTZoom::ZoomIn(c.from) : PVTZoom::ZoomOut(c.from);
        EXPECT_DOUBLE_EQ(got, c.to) << (c.in ? "in from " : "out from ") << c.from;
    }
}

TEST(PVTZoomTest, SteppingAlongTheGridVisitsEveryPointInBothDirections) {
    const std::vector<double> grid = {0.2, 0.4, 0.6, 0.8, 1, 1.5, 2, 2.5, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    double s = 0.2;
    for (size_t i = 1; i < grid.size(); ++i) {
        s = PVTZoom::ZoomIn(s);
        EXPECT_DOUBLE_EQ(s, grid[i]) << "step in " << i;
    }
    for (size_t i = grid.size() - 1; i-- > 0;) {
        s = PVTZoom::ZoomOut(s);
        EXPECT_DOUBLE_EQ(s, grid[i]) << "step out to " << i;
    }
    // The last step out that the menu offers (above 0.39) lands at 0.2, never below.
    EXPECT_DOUBLE_EQ(PVTZoom::ZoomOut(0.4), 0.2);
}

TEST(PVTZoomTest, TheTypedScaleReadsPercentHeldToTwentyAndTwelveHundred) {
    struct TypedCase {
        const char* answer;
        std::optional<double> scale;
    };
    const TypedCase cases[] = {
        {"150", 1.5},  {"5", 0.2},      {"5000", 12.0}, {"-30", 0.2},   {"1200", 12.0}, {"20", 0.2},
        {"80.0", 0.8}, {" 75 ", 0.75},  {"150%", 1.5},  {"１５０", 1.5}, {".5", 0.2},
        {"", std::nullopt}, {"0", std::nullopt}, {"0.0", std::nullopt}, {"abc", std::nullopt},
        {"-", std::nullopt},
    };
    for (const TypedCase& c : cases) {
        const std::optional<double> got = PVTZoom::TypedScale(QString::fromUtf8(c.answer));
        ASSERT_EQ(got.has_value(), c.scale.has_value()) << c.answer;
        if (got) {
            EXPECT_DOUBLE_EQ(*got, *c.scale) << c.answer;
        }
    }
}

TEST(PVTZoomTest, TheDefaultAnswerIsThePercentWithOneDecimal) {
    EXPECT_EQ(PVTZoom::TypedScaleDefaultText(1.0), QStringLiteral("100.0"));
    EXPECT_EQ(PVTZoom::TypedScaleDefaultText(0.8), QStringLiteral("80.0"));
    EXPECT_EQ(PVTZoom::TypedScaleDefaultText(0.3333), QStringLiteral("33.3"));
    EXPECT_EQ(PVTZoom::TypedScaleDefaultText(12.0), QStringLiteral("1200.0"));
    EXPECT_EQ(PVTZoom::TypedScaleDefaultText(0.005), QStringLiteral(".5"));
    // What the question offers reads back as the scale it came from.
    for (double scale : {0.2, 0.8, 1.0, 1.5, 12.0}) {
        const std::optional<double> back = PVTZoom::TypedScale(PVTZoom::TypedScaleDefaultText(scale));
        ASSERT_TRUE(back);
        EXPECT_DOUBLE_EQ(*back, scale);
    }
}

}  // namespace
